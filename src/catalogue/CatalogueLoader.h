#pragma once
#include <QObject>
#include <QTimer>
#include <array>

#include "catalogue/Section.h"

class QLineEdit;

namespace quorvi {

class ProgrammeList;
class WebBrowser;

// Loads category pages into the hidden browser and fills the programme lists
// from the browser's document.
//
// A category load navigates (unless the address box is empty), then runs the
// section's enumeration 1000 ms later and again 1000 ms after that. The waits
// are a timer, so the window keeps painting and answering meanwhile; each
// enumeration lists whatever document the browser holds when it runs.
class CatalogueLoader : public QObject {
    Q_OBJECT
  public:
    static constexpr int kWalkDelayMs = 1000;
    static constexpr int kWalksPerLoad = 2;

    // `lists` by section index (HD, stream, films).
    CatalogueLoader(WebBrowser& browser, QLineEdit* addressBox, std::array<ProgrammeList*, 3> lists,
                    QObject* parent = nullptr);

    // Double-click on a category of `section`: loads the address box's page.
    // A new load replaces the walks still waiting from an earlier one.
    void loadCategory(Section section);
    // The section's enumeration: fills its list from the current document.
    void enumerate(Section section);
    // "刷新": enumerates each visible list again, without navigating.
    void refresh();
    // The section's walks still due or under way are dropped: its list has
    // been filled from elsewhere.
    void dropWalks(Section section);

    // The address a load navigates to for the address box's text; empty when
    // nothing is to be loaded.
    static QString loadAddress(const QString& addressBoxText);

    // The timer between the walks of a category load (its handler is `walkDue`).
    QTimer& walkTimer() { return walkTimer_; }
    void walkDue();

  signals:
    // A section's list has been filled by an enumeration (every row is in).
    void enumerated(Section section, int rows);

  private:
    WebBrowser& browser_;
    QLineEdit* addressBox_;
    std::array<ProgrammeList*, 3> lists_;
    QTimer walkTimer_;
    Section loadingSection_ = Section::HdTv;
    int walksLeft_ = 0;
    // Per section: the number of the last walk asked and of the last one shown,
    // so that a late answer never overwrites a newer one.
    std::array<quint64, 3> walksAsked_{};
    std::array<quint64, 3> walksShown_{};
    // Per section: an enumeration's fill is under way.
    std::array<bool, 3> filling_{};
};

}  // namespace quorvi
