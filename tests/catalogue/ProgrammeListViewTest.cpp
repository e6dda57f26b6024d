// A programme list as the user handles it: 122 pixels wide in the left panel,
// with the 25-pixel ordinal column and the 180-pixel name column.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "catalogue/ProgrammeList.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// Each case builds a fresh 122-pixel-wide view with 40 long names, picks row 3 with the pointer,
// moves with one key, and checks that the view has not scrolled sideways away from the ordinal
// column.
TEST(ProgrammeListView, TheOrdinalColumnStaysInViewWhenARowIsChosenByPointerThenKeys) {
    struct Case {
        const char* what;
        Qt::Key key;
    };
    const Case cases[] = {
        {"down", Qt::Key_Down},
        {"up", Qt::Key_Up},
        {"page down", Qt::Key_PageDown},
        {"end", Qt::Key_End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeView view;
        view.resize(122, 317);
        ProgrammeList list(&view);
        std::vector<CatalogueEntry> entries;
        for (int i = 0; i < 40; ++i)
            entries.push_back({QStringLiteral("第%1个很长很长的节目名称").arg(i + 1),
                               QStringLiteral("http://127.0.0.1/%1.flv").arg(i)});
        list.fill(std::move(entries));
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.isVisible(); }));

        // The pointer chooses row 3 on its name.
        const QModelIndex name = list.model().index(3, 1);
        const QRect cell = view.visualRect(name);
        // The click lands 40 pixels into the name cell, capped at two pixels inside the viewport's
        // right edge, because the name column reaches past the narrow view.
        QTest::mouseClick(
            view.viewport(), Qt::LeftButton, {},
            QPoint(std::min(cell.left() + 40, view.viewport()->width() - 2), cell.center().y()));
        EXPECT_EQ(list.currentRow(), 3);
        QTest::keyClick(&view, c.key);
        QCoreApplication::processEvents();
        EXPECT_NE(list.currentRow(), -1);
        // A scroll value of 0 and a non-negative left edge for the current row's ordinal cell mean
        // that column 0 is still in view.
        EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
        EXPECT_GE(view.visualRect(list.model().index(list.currentRow(), 0)).left(), 0);
    }
}

}  // namespace
