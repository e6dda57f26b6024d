/*
 * Fills the programme lists from the anchors of the hidden browser's document. A category load
 * navigates and starts a single-shot timer whose handler, walkDue, enumerates the loading section
 * and restarts the timer until kWalksPerLoad walks have run. Each enumeration gets a per-section
 * number, and an answer is applied only if it is not older than the last one shown. `enumerated`
 * is sent once per fill: when the list reports it filled, or earlier when a newer answer replaces
 * a fill still under way. dropWalks moves both counters so every answer already asked for is
 * ignored.
 */
#include "catalogue/CatalogueLoader.h"

#include <QLineEdit>

#include "catalogue/AsciiText.h"
#include "catalogue/ProgrammeList.h"
#include "controls/browser/WebBrowser.h"

namespace quorvi {

CatalogueLoader::CatalogueLoader(WebBrowser& browser, QLineEdit* addressBox,
                                 std::array<ProgrammeList*, 3> lists, QObject* parent)
    : QObject(parent), browser_(browser), addressBox_(addressBox), lists_(lists) {
    walkTimer_.setObjectName(QStringLiteral("categoryWalkTimer"));
    walkTimer_.setSingleShot(true);
    walkTimer_.setInterval(kWalkDelayMs);
    connect(&walkTimer_, &QTimer::timeout, this, &CatalogueLoader::walkDue);
    for (Section s : kCatalogueSections) {
        const auto i = static_cast<size_t>(sectionIndex(s));
        // A long list is filled in steps: the enumeration is done when its last row is in.
        connect(lists_[i], &ProgrammeList::filled, this, [this, s, i] {
            if (!filling_[i]) return;
            filling_[i] = false;
            emit enumerated(s, lists_[i]->rowCount());
        });
    }
}

QString CatalogueLoader::loadAddress(const QString& addressBoxText) {
    QString address = asciiLower(trimSpaces(addressBoxText));
    if (address.isEmpty()) return address;
    if (!address.startsWith(QStringLiteral("http://"))) address.prepend(QStringLiteral("http://"));
    return address;
}

void CatalogueLoader::loadCategory(Section section) {
    const QString address = loadAddress(addressBox_->text());
    // With an empty box nothing is navigated, yet the walks still run on the document already
    // loaded.
    if (!address.isEmpty()) browser_.navigate(address);
    loadingSection_ = section;
    // Resetting the count and restarting the timer replaces any walks still waiting, even those of
    // another section.
    walksLeft_ = kWalksPerLoad;
    walkTimer_.start();
}

void CatalogueLoader::walkDue() {
    // The guard stops a timeout that arrives after dropWalks or after the last walk.
    if (walksLeft_ <= 0) return;
    --walksLeft_;
    enumerate(loadingSection_);
    if (walksLeft_ > 0) walkTimer_.start();
}

void CatalogueLoader::enumerate(Section section) {
    const int i = sectionIndex(section);
    if (i < 0 || i >= static_cast<int>(lists_.size())) return;
    // For example, if asked is 3 this walk is 4; if answer 4 is shown and a late answer 3 then
    // comes, 3 < 4 and it is dropped.
    const quint64 walk = ++walksAsked_[static_cast<size_t>(i)];
    browser_.walkAnchors(this, [this, section, i, walk](Anchors anchors) {
        auto& shown = walksShown_[static_cast<size_t>(i)];
        if (walk < shown) return;
        shown = walk;
        std::vector<CatalogueEntry> entries;
        entries.reserve(anchors.size());
        for (Anchor& a : anchors) entries.push_back({std::move(a.text), std::move(a.href)});
        ProgrammeList* list = lists_[static_cast<size_t>(i)];
        // An earlier enumeration whose fill is still under way ends here,
        // replaced by this one.
        if (filling_[static_cast<size_t>(i)]) emit enumerated(section, list->rowCount());
        filling_[static_cast<size_t>(i)] = true;
        list->fill(std::move(entries));
    });
}

void CatalogueLoader::dropWalks(Section section) {
    const int i = sectionIndex(section);
    if (i < 0 || i >= static_cast<int>(lists_.size())) return;
    if (loadingSection_ == section && walksLeft_ > 0) {
        walksLeft_ = 0;
        walkTimer_.stop();
    }
    // Shown and asked both become the new number, so every answer already requested has a lower
    // number and is dropped, while the next enumerate gets a higher number and is applied.
    walksShown_[static_cast<size_t>(i)] = ++walksAsked_[static_cast<size_t>(i)];
}

void CatalogueLoader::refresh() {
    // Unlike Catalogue::refresh, this asks no fillers and enumerates every shown list.
    for (Section s : {Section::HdTv, Section::Films, Section::StreamTv})
        if (lists_[static_cast<size_t>(sectionIndex(s))]->isShown()) enumerate(s);
}

}  // namespace quorvi
