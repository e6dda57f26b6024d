// A long programme list is filled in steps, so the window's thread is never
// held for the whole list: the first rows at once, the rest appended a step
// at a time (the step timer's handler is driven here by hand), in order.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTreeView>

#include "catalogue/ProgrammeList.h"
#include "catalogue/ProgrammeListModel.h"

using namespace quorvi;

namespace {

constexpr int kChunk = ProgrammeListModel::kChunkRows;

std::vector<CatalogueEntry> programmes(int n, const QString& prefix = QStringLiteral("节目")) {
    std::vector<CatalogueEntry> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
        out.push_back({prefix + QString::number(i), QStringLiteral("http://a/%1.flv").arg(i)});
    return out;
}

struct Fill : ::testing::Test {
    QTreeView view;
    ProgrammeList list{&view};
    ProgrammeListModel& model = list.model();
    QSignalSpy filled{&list, &ProgrammeList::filled};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};

    void step() { model.appendChunk(); }
};

TEST_F(Fill, AShortListIsShownAtOnce) {
    list.fill(programmes(kChunk));
    EXPECT_EQ(list.rowCount(), kChunk);
    EXPECT_FALSE(list.isFilling());
    EXPECT_EQ(filled.count(), 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_FALSE(model.chunkTimer().isActive());
}

TEST_F(Fill, ALongListIsAppendedInOrderOneStepAtATime) {
    const int n = 2 * kChunk + 7;
    list.fill(programmes(n));
    EXPECT_EQ(list.rowCount(), kChunk);  // the first rows, with the columns
    EXPECT_TRUE(list.isFilling());
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(filled.count(), 0);
    EXPECT_TRUE(model.chunkTimer().isActive());
    EXPECT_EQ(list.text(kChunk, 1), QString());  // not in yet

    step();
    EXPECT_EQ(list.rowCount(), 2 * kChunk);
    EXPECT_EQ(filled.count(), 0);
    step();
    EXPECT_EQ(list.rowCount(), n);
    EXPECT_FALSE(list.isFilling());
    EXPECT_EQ(filled.count(), 1);
    EXPECT_FALSE(model.chunkTimer().isActive());
    step();  // a late tick changes nothing
    EXPECT_EQ(list.rowCount(), n);
    EXPECT_EQ(filled.count(), 1);

    EXPECT_EQ(resets.count(), 1);  // one reset, then only appends
    ASSERT_EQ(inserts.count(), 2);
    EXPECT_EQ(inserts[0][1].toInt(), kChunk);
    EXPECT_EQ(inserts[0][2].toInt(), 2 * kChunk - 1);
    EXPECT_EQ(inserts[1][1].toInt(), 2 * kChunk);
    EXPECT_EQ(inserts[1][2].toInt(), n - 1);
    EXPECT_EQ(list.text(n - 1, 0), QString::number(n));
    EXPECT_EQ(list.text(n - 1, 1), QStringLiteral("节目%1").arg(n));
    EXPECT_EQ(list.text(kChunk, 2), QStringLiteral("http://a/%1.flv").arg(kChunk + 1));
}

TEST_F(Fill, ANewFillReplacesOneUnderWay) {
    list.fill(programmes(3 * kChunk, QStringLiteral("旧")));
    step();
    list.fill(programmes(kChunk + 1, QStringLiteral("新")));
    EXPECT_EQ(list.rowCount(), kChunk);
    EXPECT_EQ(list.text(0, 1), QStringLiteral("新1"));
    step();
    EXPECT_EQ(list.rowCount(), kChunk + 1);
    EXPECT_EQ(filled.count(), 1);  // only the new fill completed
    step();
    EXPECT_EQ(list.rowCount(), kChunk + 1);
    EXPECT_EQ(list.text(kChunk, 1), QStringLiteral("新%1").arg(kChunk + 1));

    list.fill({});  // emptied while a fill is under way: nothing comes back
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(filled.count(), 2);
    EXPECT_EQ(model.columnCount(), 3);
}

TEST_F(Fill, TheTimerFinishesTheFillAndTheCurrentRowStays) {
    list.fill(programmes(3 * kChunk));
    list.setCurrentRow(5);
    ASSERT_TRUE(filled.wait(30000));
    EXPECT_EQ(list.rowCount(), 3 * kChunk);
    EXPECT_EQ(list.currentRow(), 5);
    EXPECT_EQ(view.header()->sectionSize(1), ProgrammeList::kColumnWidths[1]);
}

}  // namespace
