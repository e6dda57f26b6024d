#pragma once
#include <QObject>
#include <array>
#include <memory>

#include "catalogue/Section.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class QWidget;

namespace quorvi {

class CatalogueLoader;
class CategoryRows;
class Dialogs;
class ProgrammeList;
class ProgrammeSearch;
class WebBrowser;

// The units of the main window the catalogue works on. Arrays are by
// section index: HD net TV, stream TV, online films.
struct CatalogueUnits {
    QWidget* window = nullptr;
    QLineEdit* addressBox = nullptr;                 // 地址编辑框
    QWidget* browserHost = nullptr;                  // WebBrowser1, never shown
    std::array<QListWidget*, 3> categoryLists{};     // 高清地区列表框 ...
    std::array<QTreeView*, 3> programmeLists{};      // 节目列表框 ...
    std::array<QPushButton*, 3> enumerateButtons{};  // 高清枚举按钮 ...
    QPushButton* refreshButton = nullptr;            // 按钮6 "刷新"
    QPushButton* searchButton = nullptr;             // 按钮5 "节目搜索"
};

// The programme catalogue of the main window: choosing a category writes its
// page address into the address box, double-clicking it loads the page into
// the hidden browser and fills the section's programme list; refresh and
// search act on the visible list.
class Catalogue : public QObject {
    Q_OBJECT
  public:
    Catalogue(const CatalogueUnits& units, const QString& siteBase, Dialogs& dialogs,
              QObject* parent = nullptr);
    ~Catalogue() override;

    // Category chosen in a section's list (position -1: none).
    void chooseCategory(Section section, int position);

    WebBrowser& browser() { return *browser_; }
    CatalogueLoader& loader() { return *loader_; }
    ProgrammeSearch& search() { return *search_; }
    ProgrammeList& programmeList(Section section);
    // Rows that features add after the designed categories.
    CategoryRows& addedRows() { return *addedRows_; }
    // "刷新": the visible list again, from where it was filled.
    void refresh();

  private:
    CatalogueUnits units_;
    QString siteBase_;
    WebBrowser* browser_;
    std::array<ProgrammeList*, 3> lists_{};
    CatalogueLoader* loader_;
    std::unique_ptr<ProgrammeSearch> search_;
    std::unique_ptr<CategoryRows> addedRows_;
};

}  // namespace quorvi
