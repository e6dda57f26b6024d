// The viewer's choices in viewer.db: kept per channel and as switches
// across a reopen, a damaged file set aside.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "library/ViewerStore.h"

using namespace quorvi;

TEST(ViewerStore, KeepsChoicesPerChannelAndSwitchesAcrossAReopen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("viewer.db");
    {
        ViewerStore store(path);
        EXPECT_TRUE(store.persistent());
        // An unknown key yields a default ChannelChoice.
        EXPECT_EQ(store.choice("list:a\nnews"), ChannelChoice{});
        EXPECT_FALSE(store.flag("loudness"));
        // The second argument is what an unset switch reports.
        EXPECT_TRUE(store.flag("loudness", true));
        EXPECT_TRUE(store.setChoice("list:a\nnews", {"eng", "chi", false, PictureShape::Ratio4x3}));
        EXPECT_TRUE(store.setChoice("s1:http://x/a.ts", {{}, {}, true, PictureShape::Fill}));
        // A second choice for the same channel takes the place of the first.
        EXPECT_TRUE(store.setChoice("list:a\nnews", {"eng", {}, true, PictureShape::Stretch}));
        // An empty key is refused.
        EXPECT_FALSE(store.setChoice({}, {"eng"}));
        EXPECT_TRUE(store.setFlag("loudness", true));
    }
    ViewerStore again(path);
    EXPECT_EQ(again.choice("list:a\nnews"),
              (ChannelChoice{"eng", {}, true, PictureShape::Stretch}));
    EXPECT_EQ(again.choice("s1:http://x/a.ts"), (ChannelChoice{{}, {}, true, PictureShape::Fill}));
    EXPECT_TRUE(again.flag("loudness"));
}

TEST(ViewerStore, ADamagedFileIsSetAsideAndAFreshOneKeepsChoices) {
    QTemporaryDir dir;
    const QString path = dir.filePath("viewer.db");
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' are not a database, so the store sets the file aside and starts a fresh
    // one that is still persistent.
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    {
        ViewerStore store(path);
        EXPECT_TRUE(store.persistent());
        EXPECT_FALSE(store.setAsidePath().isEmpty());
        EXPECT_TRUE(QFile::exists(store.setAsidePath()));
        EXPECT_TRUE(store.setChoice("k", {"chi"}));
    }
    // A second store on the same path reads back the choice saved into the fresh file.
    EXPECT_EQ(ViewerStore(path).choice("k").audioLanguage, "chi");
}
