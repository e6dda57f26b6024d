#pragma once
#include <QByteArray>

namespace quorvi {

// Cuts an XML text as it passes so that no piece an XML reader holds whole
// (a run of text between markup, an attribute value, a comment, a CDATA
// section) grows past a bound, before any of it is held: a run longer than
// its bound keeps its first bytes, cut where a UTF-8 character and an entity
// reference end, and loses the rest up to its end. Markup itself (a tag with
// its attributes, a declaration) longer than its bound cannot be cut in a
// way that keeps the document's shape: the text is refused from there on.
//
// Works on the bytes of UTF-8 and other ASCII-based encodings.
class XmlTextBounds {
  public:
    struct Limits {
        int text = 1024;              // a run of text, by default
        int description = 16 * 1024;  // the text of a <desc> element
        int attribute = 4096;         // an attribute value
        int markup = 64 * 1024;       // a tag or declaration, cut values included
    };

    explicit XmlTextBounds(Limits limits) : limits_(limits), bound_(limits.text) {}
    XmlTextBounds() : XmlTextBounds(Limits{}) {}

    // Appends what passes of `data` to `out`; false once the text was
    // refused (nothing passes after that).
    bool pass(const char* data, qsizetype size, QByteArray& out);
    bool refused() const { return refused_; }
    // Whether any run was cut so far.
    bool cut() const { return cut_; }

  private:
    enum class State { Text, Open, Tag, TagQuote, Comment, CData, Instruction, Declaration };

    // Whether `c`, at `count` bytes into a run bounded by `bound`, is where
    // the run is cut: past the bound, not inside a character or an entity.
    bool cutsAt(uchar c, qsizetype count, qsizetype bound) const;
    void track(char c);  // entity references of the kept bytes
    // One byte; false when the text is refused.
    bool step(char c, QByteArray& out);
    bool opened(char c, QByteArray& out);
    bool tag(char c, QByteArray& out);
    bool kept(char c, QByteArray& out);  // a byte of markup
    void toText();

    Limits limits_;
    State state_ = State::Text;
    QByteArray open_;  // "<", "<!", "<![CD"... until the markup is known
    QByteArray name_;  // the start of the tag's name
    bool nameDone_ = false;
    bool endTag_ = false;
    char quote_ = 0;       // the quote of an attribute value or declaration literal
    int depth_ = 0;        // '[' of a declaration
    qsizetype count_ = 0;  // bytes of the current run (or markup) kept
    qsizetype markupCount_ = 0;
    qsizetype bound_ = 0;  // the current text run's bound
    bool dropping_ = false;
    int entity_ = 0;         // bytes since an '&' without its ';' (0: none)
    char last_[2] = {0, 0};  // the two bytes before, kept or not
    qsizetype seen_ = 0;     // bytes since a comment or CDATA section began
    bool refused_ = false;
    bool cut_ = false;
};

}  // namespace quorvi
