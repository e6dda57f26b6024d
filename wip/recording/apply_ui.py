import re
def edit(p, pairs):
    s=open(p).read()
    for a,b in pairs:
        assert a in s, (p,a)
        s=s.replace(a,b,1)
    open(p,'w').write(s)

# Favourites: extra row items from other features
edit('src/library/Favourites.h', [
("    QMenu* menuFor(int section, int row);\n",
 "    QMenu* menuFor(int section, int row);\n"
 "    // Items other features add to a programme row's menu (after the favourite\n"
 "    // item): called with the menu, the section and the row's programme.\n"
 "    using RowItems = std::function<void(QMenu*, int section, const LibraryEntry& entry)>;\n"
 "    void addRowItems(RowItems items) { rowItems_.push_back(std::move(items)); }\n"),
])
s=open('src/library/Favourites.h').read()
# add member
idx=s.rindex("};")
s=s[:idx]+"    std::vector<RowItems> rowItems_;\n"+s[idx:]
if "#include <functional>" not in s:
    s=s.replace("#pragma once\n","#pragma once\n#include <functional>\n#include <vector>\n",1)
open('src/library/Favourites.h','w').write(s)
edit('src/library/Favourites.cpp', [
("""        item(kept ? QStringLiteral("移出收藏") : QStringLiteral("加入收藏"),
             [this, section, entry] { toggle(section, entry); });
        menu->addSeparator();""",
"""        item(kept ? QStringLiteral("移出收藏") : QStringLiteral("加入收藏"),
             [this, section, entry] { toggle(section, entry); });
        for (const RowItems& items : rowItems_) items(menu, section, entry);
        menu->addSeparator();"""),
])
