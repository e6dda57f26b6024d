/*
 * Streams XML bytes through a state machine that follows text, tags, quoted attribute values,
 * comments, CDATA sections, processing instructions and declarations. It counts each bounded run
 * in count_ and each piece of markup in markupCount_. pass feeds the bytes one at a time to step,
 * remembering the last two bytes and seen_ so that end markers can be found. step dispatches on
 * state_: opened decides what follows a '<', and tag follows a tag's name and quotes and chooses
 * the bound for the next text run. A run past its bound stops being appended (dropping_) until its
 * end marker; markup past limits_.markup sets refused_. All state lives in members, so the input
 * may be split into chunks anywhere.
 */
#include "guide/XmlTextBounds.h"

#include <cstring>

namespace quorvi {

namespace {

// An entity reference longer than this is no reference (the reader refuses
// it anyway); a cut waits for one that ends before.
constexpr int kLongestEntity = 32;
// A cut waits at most this many bytes for the character it falls in to end.
constexpr int kLongestCharacterTail = 3;

// UTF-8 continuation bytes have the form 10xxxxxx; a run is never cut on one, so a multibyte
// character stays whole.
bool continuation(uchar c) {
    return (c & 0xC0) == 0x80;
}

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const QByteArray kCommentOpen = QByteArrayLiteral("<!--");
const QByteArray kCDataOpen = QByteArrayLiteral("<![CDATA[");

}  // namespace

bool XmlTextBounds::cutsAt(uchar c, qsizetype count, qsizetype bound) const {
    if (count < bound) return false;
    // Past bound plus 35 bytes the run is cut regardless, so a run stuck inside an entity or an
    // odd byte sequence still ends. With bound 1024, a cut can happen anywhere from count 1024 to
    // 1059.
    if (count >= bound + kLongestEntity + kLongestCharacterTail) return true;
    return !continuation(c) && entity_ == 0;
}

void XmlTextBounds::track(char c) {
    // Example "&amp;": '&' sets 1, then 'a', 'm' and 'p' give 2, 3 and 4, and ';' resets to 0. An
    // unterminated reference gives up at 32.
    if (c == '&')
        entity_ = 1;
    else if (entity_ > 0)
        entity_ = c == ';' || entity_ >= kLongestEntity ? 0 : entity_ + 1;
}

void XmlTextBounds::toText() {
    state_ = State::Text;
    count_ = 0;
    entity_ = 0;
    dropping_ = false;
}

bool XmlTextBounds::pass(const char* data, qsizetype size, QByteArray& out) {
    if (refused_) return false;
    for (qsizetype i = 0; i < size; ++i) {
        // While dropping, memchr jumps straight to the next '<' or closing quote. If neither is in
        // this chunk, the chunk's remaining bytes are discarded and the loop ends.
        if (dropping_ && (state_ == State::Text || state_ == State::TagQuote)) {
            // Nothing is kept up to the run's end: find it at once.
            const char end = state_ == State::Text ? '<' : quote_;
            const void* found = std::memchr(data + i, end, size_t(size - i));
            if (!found) break;
            i = static_cast<const char*>(found) - data;
        }
        const char c = data[i];
        // A refusal stops at this byte; nothing after it is appended.
        if (!step(c, out)) return false;
        last_[0] = last_[1];
        last_[1] = c;
        ++seen_;
    }
    return true;
}

bool XmlTextBounds::step(char c, QByteArray& out) {
    switch (state_) {
        case State::Text:
            // A '<' ends the text run even while dropping, so the markup that follows is never
            // lost.
            if (c == '<') {
                out.append(c);
                state_ = State::Open;
                open_ = "<";
                entity_ = 0;
                dropping_ = false;
            } else if (dropping_ || cutsAt(uchar(c), count_, bound_)) {
                dropping_ = cut_ = true;
            } else {
                out.append(c);
                ++count_;
                track(c);
            }
            return true;
        case State::Open:
            return opened(c, out);
        case State::Tag:
            return tag(c, out);
        case State::TagQuote:
            // The closing quote goes through kept, so it counts toward the tag's markup bound.
            if (c == quote_) {
                dropping_ = false;
                state_ = State::Tag;
                return kept(c, out);
            }
            if (dropping_ || cutsAt(uchar(c), count_, limits_.attribute)) {
                dropping_ = cut_ = true;
                return true;
            }
            // A kept value byte counts twice: in count_ against the attribute bound and, through
            // kept, in markupCount_ against the markup bound.
            ++count_;
            track(c);
            return kept(c, out);
        case State::Comment:
            // seen_ >= 2 keeps the opening's dashes from closing the comment. In "<!--->", seen_
            // is 1 at the '>', so the comment stays open.
            if (c == '>' && seen_ >= 2 && last_[0] == '-' && last_[1] == '-') {
                // A comment cut may have lost a dash of its end: it is given
                // again, apart from what was kept.
                out.append(dropping_ ? QByteArrayView(" -->") : QByteArrayView(">"));
                toText();
            } else if (dropping_ || cutsAt(uchar(c), count_, limits_.text)) {
                dropping_ = cut_ = true;
            } else {
                out.append(c);
                ++count_;
            }
            return true;
        case State::CData:
            // CDATA ends at "]]>" and is bounded by the current text bound, like the surrounding
            // text.
            if (c == '>' && seen_ >= 2 && last_[0] == ']' && last_[1] == ']') {
                out.append(dropping_ ? QByteArrayView("]]>") : QByteArrayView(">"));
                toText();
            } else if (dropping_ || cutsAt(uchar(c), count_, bound_)) {
                dropping_ = cut_ = true;
            } else {
                out.append(c);
                ++count_;
            }
            return true;
        case State::Instruction:
            if (!kept(c, out)) return false;
            // An instruction ends at "?>"; it has no cut and is limited only by the markup bound.
            if (c == '>' && last_[1] == '?') toText();
            return true;
        case State::Declaration:
            if (!kept(c, out)) return false;
            // Inside a quoted literal, brackets and '>' are ignored. Outside, brackets nest an
            // internal subset, and only a '>' at depth 0 or less ends the declaration.
            if (quote_ != 0) {
                if (c == quote_) quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '[') {
                ++depth_;
            } else if (c == ']') {
                --depth_;
            } else if (c == '>' && depth_ <= 0) {
                toText();
            }
            return true;
    }
    return true;
}

bool XmlTextBounds::kept(char c, QByteArray& out) {
    out.append(c);
    if (++markupCount_ <= limits_.markup) return true;
    refused_ = true;
    return false;
}

bool XmlTextBounds::opened(char c, QByteArray& out) {
    open_.append(c);
    // A second byte other than '!' means a tag, an end tag or an instruction; markupCount_ starts
    // at 1 for the '<' already written.
    if (open_.size() == 2 && c != '!') {
        markupCount_ = 1;
        if (c == '?') {
            state_ = State::Instruction;
            return kept(c, out);
        }
        state_ = State::Tag;
        name_.clear();
        nameDone_ = false;
        endTag_ = c == '/';
        if (endTag_) return kept(c, out);
        // For a start tag, the name's first byte goes through tag() so that it begins name_.
        return tag(c, out);
    }
    if (open_ == kCommentOpen || open_ == kCDataOpen) {
        out.append(c);
        state_ = open_ == kCommentOpen ? State::Comment : State::CData;
        count_ = 0;
        dropping_ = false;
        // The opening's own dashes or brackets end nothing.
        seen_ = -1;
        return true;
    }
    // Example "<![": this is a prefix of the CDATA opening, so the bytes are passed through while
    // waiting for the rest.
    if (kCommentOpen.startsWith(open_) || kCDataOpen.startsWith(open_)) {
        out.append(c);
        return true;
    }
    // Another declaration (<!DOCTYPE ...>, <!ENTITY ...>).
    state_ = State::Declaration;
    // The count covers the bytes of open_ already written before this one. For "<!D" it is 2, and
    // step then counts 'D' through kept.
    markupCount_ = open_.size() - 1;
    quote_ = 0;
    depth_ = 0;
    return step(c, out);
}

bool XmlTextBounds::tag(char c, QByteArray& out) {
    if (!kept(c, out)) return false;
    if (!nameDone_) {
        // Only the name's first 16 bytes are kept, which is enough to compare it with "desc".
        if (space(c) || c == '>' || c == '/')
            nameDone_ = true;
        else if (name_.size() < 16)
            name_.append(c);
    }
    if (c == '"' || c == '\'') {
        state_ = State::TagQuote;
        quote_ = c;
        count_ = 0;
        entity_ = 0;
        dropping_ = false;
    } else if (c == '>') {
        // The text of a description may be longer than others.
        const bool description = !endTag_ && last_[1] != '/' && name_ == "desc";
        toText();
        // bound_ is set after toText, which does not reset it, so the chosen bound holds for the
        // run that follows.
        bound_ = description ? limits_.description : limits_.text;
    }
    return true;
}

}  // namespace quorvi
