// Runs of an XML text cut as they pass, before a reader holds them: what is
// left is a well-formed document with each run at most its bound.

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "guide/XmlTextBounds.h"

namespace quorvi::test {
namespace {

// Small bounds: text 8, description 16, attribute 4, markup 40 bytes.
const XmlTextBounds::Limits kSmall{8, 16, 4, 40};

// One input for the bounds and the exact bytes that must come out of them; a null out means pass
// must refuse the input at every piece size.
struct BoundsCase {
    const char* name;
    const char* in;
    const char* out;  // nullptr: refused
};

// Each expected output follows from kSmall: "<a>0123456789abc</a>" keeps 8 text bytes, "01234567",
// but a run cut inside a UTF-8 character or an entity keeps it whole, so "1234567中" is 10 bytes.
// Both comment cases end with a space before "-->", so a kept "-" never joins the closing dashes.
// The refused tag is 45 bytes, over the 40-byte markup bound.
const BoundsCase kBounds[] = {
    {"short texts pass as they are",
     "<?xml version=\"1.0\"?><tv a=\"1\"><t>1234</t><!--c--><![CDATA[x]]></tv>",
     "<?xml version=\"1.0\"?><tv a=\"1\"><t>1234</t><!--c--><![CDATA[x]]></tv>"},
    {"long text cut to its bound", "<a>0123456789abc</a>", "<a>01234567</a>"},
    {"cut after the character it falls in", "<a>1234567中文字</a>", "<a>1234567中</a>"},
    {"cut after the entity it falls in", "<a>123456&amp;xyz</a>", "<a>123456&amp;</a>"},
    {"every run has its own bound", "<a>0123456789<b/>0123456789</a>",
     "<a>01234567<b/>01234567</a>"},
    {"description bound", "<desc lang=\"zh\">0123456789abcdefghij</desc>0123456789",
     "<desc lang=\"zh\">0123456789abcdef</desc>01234567"},
    {"an empty description has the text bound after it", "<desc/>0123456789<desc></desc>",
     "<desc/>01234567<desc></desc>"},
    {"attribute value cut", "<a b=\"123456\" c='1&lt;345'/>", "<a b=\"1234\" c='1&lt;'/>"},
    {"quotes and brackets inside values", "<a b=\">'>\" c='\">'>x</a>",
     "<a b=\">'>\" c='\">'>x</a>"},
    {"comment cut", "<a><!--0123456789--></a>", "<a><!--01234567 --></a>"},
    {"comment cut before its dashes", "<a><!--0123456-89--></a>", "<a><!--0123456- --></a>"},
    {"CDATA cut", "<a><![CDATA[01234567]]]]]></a>", "<a><![CDATA[01234567]]></a>"},
    {"document type with its declarations", "<!DOCTYPE a [<!ENTITY e \"x>y\">]><a>&e;</a>",
     "<!DOCTYPE a [<!ENTITY e \"x>y\">]><a>&e;</a>"},
    {"a tag past the markup bound is refused",
     "<a b=\"1\" c=\"2\" d=\"3\" e=\"4\" f=\"5\" g=\"6\" h=\"7\">x</a>", nullptr},
    {"a long element name is refused", "<aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/>", nullptr},
};

// Through the bounds in pieces of `piece` bytes.
std::optional<QByteArray> bounded(const QByteArray& in, qsizetype piece) {
    // A fresh XmlTextBounds for each call, so no state from another case or piece size carries
    // over.
    XmlTextBounds bounds(kSmall);
    // Every pass call gets the same out, which holds all the text let through once the last piece
    // has passed.
    QByteArray out;
    // The last piece may be short: 20 bytes in pieces of 3 are six pieces of 3 and one of 2,
    // through std::min.
    for (qsizetype at = 0; at < in.size(); at += piece)
        if (!bounds.pass(in.constData() + at, std::min(piece, in.size() - at), out))
            return std::nullopt;
    return out;
}

// Pieces of 1 and 3 bytes split tags, entities and UTF-8 characters across pass calls; 4096 hands
// each case over whole, and all three must give the same bytes.
TEST(XmlTextBounds, Runs) {
    for (const BoundsCase& c : kBounds) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const auto out = bounded(QByteArray(c.in), piece);
            // A refused case has no output to compare or parse.
            if (!c.out) {
                EXPECT_FALSE(out);
                continue;
            }
            ASSERT_TRUE(out);
            EXPECT_EQ(*out, QByteArray(c.out));
            // What passes is still a well-formed document.
            const bool whole = out->startsWith("<?") || out->startsWith("<!DOCTYPE");
            QXmlStreamReader xml(whole ? *out : "<r>" + *out + "</r>");
            while (!xml.atEnd()) xml.readNext();
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        }
    }
}

}  // namespace
}  // namespace quorvi::test
