// "节目搜索" on the visible programme list, answered through scripted dialogs.

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>

#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "catalogue/ProgrammeSearch.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// Each link embeds its name under one host, so every link contains "media.invalid" while no name
// does, which the link case depends on.
std::vector<CatalogueEntry> programmes(const QStringList& names) {
    std::vector<CatalogueEntry> out;
    for (const QString& n : names) out.push_back({n, "http://media.invalid/" + n});
    return out;
}

class Search : public ::testing::Test {
  protected:
    Search() {
        ts.services.settings.siteBase = "http://127.0.0.1:1";
        window = std::make_unique<MainWindow>(ts.services, state);
    }
    const MainUi& ui() const { return window->ui(); }
    ProgrammeList& list(Section s) { return window->catalogue().programmeList(s); }

    test::TestServices ts;
    GlobalState state;
    std::unique_ptr<MainWindow> window;
};

// Row indexes run from 0 to 10 in this order; for example "卫视" appears in rows 2, 5 and 6, and the
// first of these, row 2, is the expected hit.
const QStringList kNames = {
    "CCTV-1 综合", "CCTV-5 体育", "湖南卫视",    "Phoenix Chinese", "phoenix info", "东方卫视",
    " 深圳卫视",   "Hunan\nTV",   "ＡＢＣ 全角", "Phoenix Movies",  "Éclair",
};

// Each case starts with row 10 current, yet the expected hits (row 3 for "phoenix", not 4 or 9)
// show that the search begins at the top rather than after the current row.
TEST_F(Search, CasesOnTheVisibleList) {
    struct Case {
        const char* name;
        std::optional<QString> answer;  // nothing: the box is cancelled
        int expectedRow;                // -1: no current row
        bool notFound;
    } cases[] = {
        {"lower-case query finds upper-case name; first match wins", "phoenix", 3, false},
        {"upper-case query finds lower-case name", "PHOENIX INFO", 4, false},
        {"last word of a name", QStringLiteral("卫视"), 2, false},
        {"substring inside a word", "oenix Mo", 9, false},
        {"leading blank is part of the name", QStringLiteral(" 深圳"), 6, false},
        {"line break inside a name", "hunan\ntv", 7, false},
        {"full-width letters keep their case", QStringLiteral("ａｂｃ"), 1, true},
        {"only ASCII letters ignore case", QStringLiteral("éclair"), 1, true},
        {"the link is not searched", "media.invalid", 1, true},
        {"the ordinal is not searched", "11", 1, true},
        {"confirming the initial text", ProgrammeSearch::kInitialText, 1, true},
        {"empty query: every name holds it", QString(""), 0, false},
    };
    // Pressing the HD section button makes its list the visible one that 按钮5 searches.
    window->sections().press(Section::HdTv);
    list(Section::HdTv).fill(programmes(kNames));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts.dialogs->clear();
        list(Section::HdTv).setCurrentRow(10);
        ts.dialogs->answerInput(c.answer);
        // A search that finds nothing shows a message box after the input box, so it needs a
        // second scripted answer, and two dialogs are counted below instead of one.
        if (c.notFound) ts.dialogs->answerMessage(MsgResult::Ok);
        ui().按钮5->click();

        const auto& asked = ts.dialogs->asked();
        ASSERT_EQ(asked.size(), c.notFound ? 2 : 1);
        EXPECT_EQ(asked[0].kind, test::DialogsDouble::Asked::Input);
        EXPECT_EQ(asked[0].input.prompt, ProgrammeSearch::kPrompt);
        EXPECT_EQ(asked[0].input.title, QStringLiteral("QUORVI网络电影电视-搜索"));
        EXPECT_EQ(asked[0].input.initialText, QStringLiteral("请输入需要搜索的内容。。"));
        if (c.notFound) {
            const MessageBoxRequest& m = asked[1].message;
            EXPECT_EQ(m.title, QStringLiteral("Sorry!请见谅"));
            // The message is the fixed text, two CRLF pairs, then the query as it was entered.
            EXPECT_EQ(m.text, QStringLiteral("抱歉。您想看的节目没找到\r\n\r\n") + *c.answer);
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
            EXPECT_EQ(m.icon, MsgIcon::None);
        }
        // In these cases a search that finds nothing leaves row 1 current, and an empty query
        // matches row 0, because every name contains the empty string.
        EXPECT_EQ(list(Section::HdTv).currentRow(), c.expectedRow);
    }
    EXPECT_EQ(ProgrammeSearch::kPrompt,
              QStringLiteral("请输入需要搜索的节目\r\n请输入准确名称，模糊查找可能查找不到。\r\n"
                             "只可搜索当前节目列表内容"));
}

TEST_F(Search, CancelChangesNothing) {
    window->sections().press(Section::StreamTv);
    list(Section::StreamTv).fill(programmes(kNames));
    list(Section::StreamTv).setCurrentRow(5);
    ts.dialogs->answerInput(std::nullopt);
    ui().按钮5->click();
    // The cancelled input box is the only dialog; no message follows.
    EXPECT_EQ(ts.dialogs->asked().size(), 1);
    EXPECT_EQ(list(Section::StreamTv).currentRow(), 5);
}

TEST_F(Search, ShortAndEmptyListsShowTheMessageAndSelectNothing) {
    window->sections().press(Section::Films);
    // With no rows or with a single row, a failed search still shows the message and leaves no
    // current row.
    for (const QStringList& names : {QStringList{}, QStringList{"Only one"}}) {
        SCOPED_TRACE(names.size());
        ts.dialogs->clear();
        list(Section::Films).fill(programmes(names));
        ts.dialogs->answerInput("missing");
        ts.dialogs->answerMessage(MsgResult::Ok);
        ui().按钮5->click();
        ASSERT_EQ(ts.dialogs->messages().size(), 1);
        EXPECT_EQ(list(Section::Films).currentRow(), -1);
    }
}

TEST_F(Search, NoVisibleListAsksNothing) {
    list(Section::HdTv).fill(programmes(kNames));
    // No section button was pressed, so no list is visible and the search button opens no dialog.
    ui().按钮5->click();
    EXPECT_TRUE(ts.dialogs->asked().isEmpty());
}

TEST_F(Search, FoundRowIsScrolledIntoViewAndFocused) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->sections().press(Section::HdTv);
    QStringList names;
    // 100000 names make the fill long enough to run in steps.
    for (int i = 0; i < 100000; ++i) names << QStringLiteral("节目 %1").arg(i);
    list(Section::HdTv).fill(programmes(names));
    // A list this long is filled in steps: the search looks once every row is in.
    ASSERT_TRUE(test::waitUntil([&] { return !list(Section::HdTv).isFilling(); }, 30000));
    ts.dialogs->answerInput(QStringLiteral("节目 99990"));
    ui().按钮5->click();

    QTreeView* view = ui().节目列表框;
    EXPECT_EQ(list(Section::HdTv).currentRow(), 99990);
    // Column 1 of row 99990 must intersect the viewport, showing that the search scrolled to it,
    // and the tree view must hold focus.
    const QRect row = view->visualRect(view->model()->index(99990, 1));
    EXPECT_TRUE(view->viewport()->rect().intersects(row));
    EXPECT_TRUE(view->hasFocus());
}

}  // namespace
