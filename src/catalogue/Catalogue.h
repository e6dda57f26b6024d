#pragma once
#include <QObject>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/Section.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;
class QWidget;

namespace quorvi {

struct CatalogueEntry;
class CatalogueLoader;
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

    // Rows added to a category list after the designed categories are no
    // pages of the site: their owner fills the programme list itself on a
    // double-click (Open) and on "刷新" (Refresh), and answers true for a row
    // it owns. A chooser answers a row chosen (the selection changed) the same
    // way; rows nobody claims choose nothing.
    enum class RowAction { Open, Refresh };
    using RowFiller = std::function<bool(Section, const QListWidgetItem*, RowAction)>;
    using RowChooser = std::function<bool(Section, const QListWidgetItem*)>;
    void addRowFiller(RowFiller filler);
    void addRowChooser(RowChooser chooser);
    // Fills a section's programme list with programmes that come from
    // elsewhere than a page, with the player options of each one's load when
    // given; walks of a page load still due for the section are dropped, so
    // they do not replace these rows. `filledElsewhere` follows.
    void fillProgrammes(Section section, std::vector<CatalogueEntry> entries,
                        std::vector<QVariantMap> loadOptions = {});
    // Double-click on a category row, and "刷新".
    void openCategory(Section section, const QListWidgetItem* item);
    void refresh();

    WebBrowser& browser() { return *browser_; }
    CatalogueLoader& loader() { return *loader_; }
    ProgrammeSearch& search() { return *search_; }
    ProgrammeList& programmeList(Section section);

  signals:
    // A feature filled the section's programme list (fillProgrammes).
    void filledElsewhere(Section section);

  private:
    CatalogueUnits units_;
    QString siteBase_;
    WebBrowser* browser_;
    std::array<ProgrammeList*, 3> lists_{};
    CatalogueLoader* loader_;
    std::unique_ptr<ProgrammeSearch> search_;
    std::vector<RowFiller> fillers_;
    std::vector<RowChooser> choosers_;
};

}  // namespace quorvi
