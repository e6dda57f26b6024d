/*
 * Wires the three catalogue sections' category lists, enumerate buttons, refresh and search to a
 * muted hidden browser, a loader and one programme list per section. Selection changes go first to
 * registered choosers and double-clicks to registered fillers, which claim rows of their own. A
 * choice nobody claims writes a category address into the address box, and an open nobody claims
 * loads whatever that box holds. The programme lists and loader are parented to this object; the
 * search is held by unique_ptr.
 */
#include "catalogue/Catalogue.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QWebEnginePage>

#include "catalogue/CatalogueLoader.h"
#include "catalogue/CategoryTables.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/ProgrammeSearch.h"
#include "controls/browser/WebBrowser.h"

namespace quorvi {

namespace {

// The selected position of a single-selection list box, -1 when none.
int selectedPosition(const QListWidget* box) {
    // The constructor sets single selection, so at most one index is selected and its row is the
    // position.
    const QModelIndexList selected = box->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

}  // namespace

Catalogue::Catalogue(const CatalogueUnits& units, const QString& siteBase, Dialogs& dialogs,
                     QObject* parent)
    : QObject(parent),
      units_(units),
      siteBase_(siteBase),
      browser_(new WebBrowser(units.browserHost)) {
    // Nobody sees this browser, so nothing it loads is heard either (a
    // programme's media link left in the address box may be loaded into it).
    browser_->setAudioMuted(true);
    // The lists are parented to this object and must exist before the loader and the search, which
    // both take the filled array.
    for (size_t i = 0; i < lists_.size(); ++i)
        lists_[i] = new ProgrammeList(units_.programmeLists[i], this);
    loader_ = new CatalogueLoader(*browser_, units_.addressBox, lists_, this);
    search_ = std::make_unique<ProgrammeSearch>(dialogs, units_.window, lists_);

    for (Section s : kCatalogueSections) {
        const size_t i = static_cast<size_t>(sectionIndex(s));
        QListWidget* box = units_.categoryLists[i];
        box->setSelectionMode(QAbstractItemView::SingleSelection);
        // Choosers are asked in the order they were added, and the first that claims the row ends
        // the handling. With nothing selected, the item is null and the position -1 is passed on
        // to chooseCategory.
        connect(box, &QListWidget::itemSelectionChanged, this, [this, s, box] {
            const int position = selectedPosition(box);
            const QListWidgetItem* item = position >= 0 ? box->item(position) : nullptr;
            for (const RowChooser& chooser : choosers_)
                if (chooser(s, item)) return;
            chooseCategory(s, position);
        });
        connect(box, &QListWidget::itemDoubleClicked, this,
                [this, s](QListWidgetItem* item) { openCategory(s, item); });
        // An enumerate button lists the browser's current document again and does not navigate.
        connect(units_.enumerateButtons[i], &QPushButton::clicked, this,
                [this, s] { loader_->enumerate(s); });
    }
    connect(units_.refreshButton, &QPushButton::clicked, this, &Catalogue::refresh);
    connect(units_.searchButton, &QPushButton::clicked, this, [this] { search_->run(); });
}

Catalogue::~Catalogue() = default;

void Catalogue::chooseCategory(Section section, int position) {
    // When categoryAddress gives no address, the box keeps its text, and a later open loads that.
    if (const auto address = categoryAddress(section, position, siteBase_))
        units_.addressBox->setText(*address);
}

void Catalogue::addRowFiller(RowFiller filler) {
    fillers_.push_back(std::move(filler));
}

void Catalogue::addRowChooser(RowChooser chooser) {
    choosers_.push_back(std::move(chooser));
}

void Catalogue::fillProgrammes(Section section, std::vector<CatalogueEntry> entries,
                               std::vector<QVariantMap> loadOptions) {
    // Walks are dropped before filling, so a timed enumeration still due from an earlier load
    // cannot replace these rows afterwards.
    loader_->dropWalks(section);
    programmeList(section).fill(std::move(entries), std::move(loadOptions));
    emit filledElsewhere(section);
}

void Catalogue::openCategory(Section section, const QListWidgetItem* item) {
    for (const RowFiller& filler : fillers_)
        if (filler(section, item, RowAction::Open)) return;
    loader_->loadCategory(section);
}

void Catalogue::refresh() {
    // Only sections whose list is shown are refreshed, and each uses its category list's current
    // item rather than the selection. A filler that claims the item refills the list itself;
    // otherwise the browser's current document is enumerated again, without navigating.
    for (Section s : {Section::HdTv, Section::Films, Section::StreamTv}) {
        if (!programmeList(s).isShown()) continue;
        const QListWidgetItem* item = units_.categoryLists[size_t(sectionIndex(s))]->currentItem();
        bool filled = false;
        for (const RowFiller& filler : fillers_)
            if ((filled = filler(s, item, RowAction::Refresh))) break;
        if (!filled) loader_->enumerate(s);
    }
}

ProgrammeList& Catalogue::programmeList(Section section) {
    return *lists_[static_cast<size_t>(sectionIndex(section))];
}

}  // namespace quorvi
