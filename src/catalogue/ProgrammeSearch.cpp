/*
 * Searches the shown programme lists for a typed name. run visits the lists in a fixed order and,
 * for each one shown, searchIn asks for a query through Dialogs, takes the first row whose name
 * contains it after both pass through asciiLower, and makes that row current, scrolls it into view
 * and focuses the list. Each shown list gets its own prompt.
 */
#include "catalogue/ProgrammeSearch.h"

#include "catalogue/AsciiText.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/Section.h"
#include "platform/Dialogs.h"

namespace quorvi {

const QString ProgrammeSearch::kPrompt = QStringLiteral(
    "请输入需要搜索的节目\r\n请输入准确名称，模糊查找可能查找不到。\r\n只可搜索当前节目列表内容");
const QString ProgrammeSearch::kTitle = QStringLiteral("QUORVI网络电影电视-搜索");
const QString ProgrammeSearch::kInitialText = QStringLiteral("请输入需要搜索的内容。。");
const QString ProgrammeSearch::kNotFoundTitle = QStringLiteral("Sorry!请见谅");
const QString ProgrammeSearch::kNotFoundText = QStringLiteral("抱歉。您想看的节目没找到\r\n\r\n");

// Shown when nothing matches: the second row, as the search always did.
static constexpr int kNotFoundRow = 1;

ProgrammeSearch::ProgrammeSearch(Dialogs& dialogs, QWidget* window,
                                 std::array<ProgrammeList*, 3> lists)
    : dialogs_(dialogs), window_(window), lists_(lists) {}

void ProgrammeSearch::run() {
    // The order is HD, films, stream, not the index order of lists_.
    for (Section s : {Section::HdTv, Section::Films, Section::StreamTv}) {
        ProgrammeList* list = lists_[static_cast<size_t>(sectionIndex(s))];
        if (list->isShown()) searchIn(*list);
    }
}

int ProgrammeSearch::findRow(const ProgrammeList& list, const QString& query) {
    const QString needle = asciiLower(query);
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row)
        if (asciiLower(list.text(row, ProgrammeListModel::NameColumn)).contains(needle)) return row;
    return -1;
}

void ProgrammeSearch::searchIn(ProgrammeList& list) {
    const std::optional<QString> query =
        dialogs_.input(window_, InputBoxRequest{kPrompt, kTitle, kInitialText});
    // A cancelled prompt leaves that list's selection alone.
    if (!query) return;
    int row = findRow(list, *query);
    if (row < 0) {
        // With no match, row 1 is selected; on a list of one row that index is invalid and
        // setCurrentRow clears the selection instead.
        row = kNotFoundRow;
        dialogs_.message(window_, MessageBoxRequest{kNotFoundTitle, kNotFoundText + *query,
                                                    MsgButtons::Ok, MsgIcon::None, false});
    }
    list.setCurrentRow(row);
    list.scrollToRow(row);
    list.focus();
}

}  // namespace quorvi
