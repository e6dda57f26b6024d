/*
 * Maps each catalogue section to a fixed table of category captions and page paths, and builds the
 * category list's captions and a category's page address from it. categoryTable picks the table by
 * section, and the other two functions read only through it, so a position in a section's category
 * list is the same index into its table. The video site gets an empty table: no captions, and no
 * address for any position.
 */
#include "catalogue/CategoryTables.h"

namespace quorvi {

namespace {

// The page names are the site's own literals, spelled as the site spells them.
constexpr Category kHdTv[] = {
    {"推荐", "/gaoqingtuijian.html"},   {"央视", "/gaoqingzhongyang.html"},
    {"卫视", "/gaoqingweishi.html"},    {"浙江", "/gaoqingzhejiang.html"},
    {"江苏", "/gaoqingjiangsu.html"},   {"港台", "/gaoqinggangao.html"},
    {"广东", "/gaoqingguangdong.html"}, {"湖南", "/gaoqinghunan.html"},
    {"重庆", "/gaoqingchongqing.html"}, {"云南", "/gaoqingyunnan.html"},
    {"四川", "/gaoqingsichuan.html"},   {"贵州", "/gaoqingguizhou.html"},
    {"河南", "/gaoqinghenan.html"},     {"上海", "/gaoqingshanghai.html"},
    {"新闻", "/gaoqingxinwen.html"},    {"体育", "/gaoqingtiyu.html"},
    {"娱乐", "/gaoqingyule.html"},      {"少儿", "/gaoqingshaoer.html"},
    {"其他", "/gaoqingqita.html"},
};

// The two provinces spelled alike in pinyin are told apart only by the "1" and "2" at the end of
// their paths.
constexpr Category kStreamTv[] = {
    {"中央", "/mmszhongyang.html"},      {"浙江", "/mmszhejiang.html"},
    {"江苏", "/mmsjiangsu.html"},        {"广东", "/mmsguangdong.html"},
    {"河南", "/mmshenan.html"},          {"河北", "/mmshebei.html"},
    {"北京", "/mmsbeijing.html"},        {"上海", "/mmsshanghai.html"},
    {"湖南", "/mmshunan.html"},          {"湖北", "/mmshubei.html"},
    {"山西", "/mmsshanxi1.html"},        {"福建", "/mmsfujian.html"},
    {"海南", "/mmshainan.html"},         {"山东", "/mmsshandong.html"},
    {"安徽", "/mmsanhui.html"},          {"广西", "/mmsguangxi.html"},
    {"四川", "/mmssichuan.html"},        {"重庆", "/mmschongqing.html"},
    {"江西", "/mmsjiangxi.html"},        {"辽宁", "/mmsliaoning.html"},
    {"云南", "/mmsyunnan.html"},         {"贵州", "/mmsguizhou.html"},
    {"新疆", "/mmsxinjiang.html"},       {"天津", "/mmstianjing.html"},
    {"陕西", "/mmsshanxi2.html"},        {"甘肃", "/mmsgansu.html"},
    {"吉林", "/mmsjilin.html"},          {"内蒙古", "/mmsneimenggu.html"},
    {"黑龙江", "/mmsheilongjiang.html"}, {"港澳", "/mmsgangao.html"},
    {"欧美", "/mmsoumei.html"},          {"日韩", "/mmsrihan.html"},
    {"广播", "/mmsguangbo.html"},        {"摄像头", "/mmsshexiangtou.html"},
};

// Nine genre pages, then one page per actor ("/dy" + the name in pinyin).
constexpr Category kFilms[] = {
    {"最近更新", "/dyzuijinggengxin.html"},
    {"动作片", "/dydongzuo.html"},
    {"科幻片", "/dykehuan.html"},
    {"恐怖片", "/dykongbu.html"},
    {"喜剧片", "/dyxiju.html"},
    {"爱情片", "/dyaiqing.html"},
    {"战争片", "/dyzhanzheng.html"},
    {"剧情片", "/dyjuqing.html"},
    {"港台片", "/dygangtai.html"},
    {"林书远", "/dylinshuyuan.html"},
    {"陈雨桐", "/dychenyutong.html"},
    {"王浩然", "/dywanghaoran.html"},
    {"赵子墨", "/dyzhaozimo.html"},
    {"孙嘉怡", "/dysunjiayi.html"},
    {"周明轩", "/dyzhoumingxuan.html"},
    {"吴思琪", "/dywusiqi.html"},
    {"郑天佑", "/dyzhengtianyou.html"},
    {"何雅静", "/dyheyajing.html"},
    {"许志航", "/dyxuzhihang.html"},
    {"冯若曦", "/dyfengruoxi.html"},
    {"韩少杰", "/dyhanshaojie.html"},
    {"唐诗雨", "/dytangshiyu.html"},
    {"曹文博", "/dycaowenbo.html"},
    {"罗佳琪", "/dyluojiaqi.html"},
    {"宋一凡", "/dysongyifan.html"},
    {"梁晓峰", "/dyliangxiaofeng.html"},
};

}  // namespace

// Each array converts to a span of its own length; VideoSite, and any value the switch does not
// list, leaves the switch and gets the empty span.
std::span<const Category> categoryTable(Section section) {
    switch (section) {
        case Section::HdTv:
            return kHdTv;
        case Section::StreamTv:
            return kStreamTv;
        case Section::Films:
            return kFilms;
        case Section::VideoSite:
            break;
    }
    return {};
}

QStringList categoryCaptions(Section section) {
    QStringList captions;
    // The captions are UTF-8 literals, so they are decoded as UTF-8; the list order is the table
    // order, which keeps list positions and table indices equal.
    for (const Category& c : categoryTable(section)) captions << QString::fromUtf8(c.caption);
    return captions;
}

std::optional<QString> categoryAddress(Section section, int position, const QString& siteBase) {
    const auto table = categoryTable(section);
    // Both ends are checked: -1 (no selection) and any position past the table yield nothing, e.g.
    // HdTv has 19 rows, so position 19 yields nothing while 18 yields its last page.
    if (position < 0 || position >= static_cast<int>(table.size())) return std::nullopt;
    // The base is joined as is and every path starts with "/", e.g. Films position 1 gives
    // siteBase + "/dydongzuo.html".
    return siteBase + QString::fromUtf8(table[static_cast<size_t>(position)].path);
}

}  // namespace quorvi
