#include "catalogue/Catalogue.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QWebEnginePage>

#include "catalogue/CatalogueLoader.h"
#include "catalogue/CategoryRows.h"
#include "catalogue/CategoryTables.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/ProgrammeSearch.h"
#include "controls/browser/WebBrowser.h"

namespace quorvi {

namespace {

// The selected position of a single-selection list box, -1 when none.
int selectedPosition(const QListWidget* box) {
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
    browser_->page()->setAudioMuted(true);
    for (size_t i = 0; i < lists_.size(); ++i)
        lists_[i] = new ProgrammeList(units_.programmeLists[i], this);
    loader_ = new CatalogueLoader(*browser_, units_.addressBox, lists_, this);
    search_ = std::make_unique<ProgrammeSearch>(dialogs, units_.window, lists_);
    std::array<int, 3> designed{};
    for (Section s : kCatalogueSections)
        designed[static_cast<size_t>(sectionIndex(s))] = static_cast<int>(categoryTable(s).size());
    addedRows_ = std::make_unique<CategoryRows>(units_.categoryLists, designed);

    for (Section s : kCatalogueSections) {
        const size_t i = static_cast<size_t>(sectionIndex(s));
        QListWidget* box = units_.categoryLists[i];
        box->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(box, &QListWidget::itemSelectionChanged, this, [this, s, box] {
            const int position = selectedPosition(box);
            if (!addedRows_->choose(s, position)) chooseCategory(s, position);
        });
        connect(box, &QListWidget::itemDoubleClicked, this, [this, s, box](QListWidgetItem* item) {
            if (!addedRows_->open(s, box->row(item))) loader_->loadCategory(s);
        });
        connect(units_.enumerateButtons[i], &QPushButton::clicked, this, [this, s] {
            addedRows_->filledByDesignedPage(s);
            loader_->enumerate(s);
        });
    }
    connect(units_.refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(units_.searchButton, &QPushButton::clicked, this, [this] { search_->run(); });
}

Catalogue::~Catalogue() = default;

void Catalogue::chooseCategory(Section section, int position) {
    if (const auto address = categoryAddress(section, position, siteBase_))
        units_.addressBox->setText(*address);
}

void Catalogue::refresh() {
    for (Section s : kCatalogueSections)
        if (lists_[static_cast<size_t>(sectionIndex(s))]->isShown() && addedRows_->refresh(s))
            return;
    loader_->refresh();
}

ProgrammeList& Catalogue::programmeList(Section section) {
    return *lists_[static_cast<size_t>(sectionIndex(section))];
}

}  // namespace quorvi
