#pragma once
#include <QString>
#include <array>

class QWidget;

namespace quorvi {

class Dialogs;
class ProgrammeList;

// "节目搜索": asks for a text and makes the first programme of each visible
// list whose name contains it the current row. It only selects.
class ProgrammeSearch {
  public:
    static const QString kPrompt;
    static const QString kTitle;
    static const QString kInitialText;
    static const QString kNotFoundTitle;
    static const QString kNotFoundText;  // followed by the query

    // `lists` by section index (HD, stream, films).
    ProgrammeSearch(Dialogs& dialogs, QWidget* window, std::array<ProgrammeList*, 3> lists);

    // The click of the search button.
    void run();

    // The row a search for `query` makes current, or -1 when no name holds it.
    // An empty query is contained in every name: the first row wins.
    static int findRow(const ProgrammeList& list, const QString& query);

  private:
    void searchIn(ProgrammeList& list);

    Dialogs& dialogs_;
    QWidget* window_;
    std::array<ProgrammeList*, 3> lists_;
};

}  // namespace quorvi
