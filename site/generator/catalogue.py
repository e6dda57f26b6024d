"""The publisher's category tables and the programmes on each catalogue page."""

# (page path, caption) in list order.
HD_PAGES = [
    ("/gaoqingtuijian.html", "推荐"), ("/gaoqingzhongyang.html", "央视"),
    ("/gaoqingweishi.html", "卫视"), ("/gaoqingzhejiang.html", "浙江"),
    ("/gaoqingjiangsu.html", "江苏"), ("/gaoqinggangao.html", "港台"),
    ("/gaoqingguangdong.html", "广东"), ("/gaoqinghunan.html", "湖南"),
    ("/gaoqingchongqing.html", "重庆"), ("/gaoqingyunnan.html", "云南"),
    ("/gaoqingsichuan.html", "四川"), ("/gaoqingguizhou.html", "贵州"),
    ("/gaoqinghenan.html", "河南"), ("/gaoqingshanghai.html", "上海"),
    ("/gaoqingxinwen.html", "新闻"), ("/gaoqingtiyu.html", "体育"),
    ("/gaoqingyule.html", "娱乐"), ("/gaoqingshaoer.html", "少儿"),
    ("/gaoqingqita.html", "其他"),
]

STREAM_PAGES = [
    ("/mmszhongyang.html", "中央"), ("/mmszhejiang.html", "浙江"), ("/mmsjiangsu.html", "江苏"),
    ("/mmsguangdong.html", "广东"), ("/mmshenan.html", "河南"), ("/mmshebei.html", "河北"),
    ("/mmsbeijing.html", "北京"), ("/mmsshanghai.html", "上海"), ("/mmshunan.html", "湖南"),
    ("/mmshubei.html", "湖北"), ("/mmsshanxi1.html", "山西"), ("/mmsfujian.html", "福建"),
    ("/mmshainan.html", "海南"), ("/mmsshandong.html", "山东"), ("/mmsanhui.html", "安徽"),
    ("/mmsguangxi.html", "广西"), ("/mmssichuan.html", "四川"), ("/mmschongqing.html", "重庆"),
    ("/mmsjiangxi.html", "江西"), ("/mmsliaoning.html", "辽宁"), ("/mmsyunnan.html", "云南"),
    ("/mmsguizhou.html", "贵州"), ("/mmsxinjiang.html", "新疆"), ("/mmstianjing.html", "天津"),
    ("/mmsshanxi2.html", "陕西"), ("/mmsgansu.html", "甘肃"), ("/mmsjilin.html", "吉林"),
    ("/mmsneimenggu.html", "内蒙古"), ("/mmsheilongjiang.html", "黑龙江"),
    ("/mmsgangao.html", "港澳"), ("/mmsoumei.html", "欧美"), ("/mmsrihan.html", "日韩"),
    ("/mmsguangbo.html", "广播"), ("/mmsshexiangtou.html", "摄像头"),
]

FILM_PAGES = [
    ("/dyzuijinggengxin.html", "最近更新"), ("/dydongzuo.html", "动作片"),
    ("/dykehuan.html", "科幻片"), ("/dykongbu.html", "恐怖片"), ("/dyxiju.html", "喜剧片"),
    ("/dyaiqing.html", "爱情片"), ("/dyzhanzheng.html", "战争片"), ("/dyjuqing.html", "剧情片"),
    ("/dygangtai.html", "港台片"),
    ("/dylinshuyuan.html", "林书远"), ("/dychenyutong.html", "陈雨桐"),
    ("/dywanghaoran.html", "王浩然"), ("/dyzhaozimo.html", "赵子墨"),
    ("/dysunjiayi.html", "孙嘉怡"), ("/dyzhoumingxuan.html", "周明轩"),
    ("/dywusiqi.html", "吴思琪"), ("/dyzhengtianyou.html", "郑天佑"),
    ("/dyheyajing.html", "何雅静"), ("/dyxuzhihang.html", "许志航"),
    ("/dyfengruoxi.html", "冯若曦"), ("/dyhanshaojie.html", "韩少杰"),
    ("/dytangshiyu.html", "唐诗雨"), ("/dycaowenbo.html", "曹文博"),
    ("/dyluojiaqi.html", "罗佳琪"), ("/dysongyifan.html", "宋一凡"),
    ("/dyliangxiaofeng.html", "梁晓峰"),
]

# HD programmes play FLV files: (file stem, Latin label on the picture, tone Hz).
HD_MEDIA = [
    ("news", "HD NEWS", 440), ("sport", "HD SPORT", 523), ("drama", "HD DRAMA", 587),
    ("kids", "HD KIDS", 659), ("music", "HD MUSIC", 698), ("world", "HD WORLD", 784),
]
# Stream programmes play live channels: (channel, label, tone Hz).
LIVE_MEDIA = [
    ("news", "LIVE NEWS", 392), ("city", "LIVE CITY", 494), ("sport", "LIVE SPORT", 554),
    ("radio", "LIVE RADIO", 330),
]
# Films: (file name, label, tone Hz).
FILM_MEDIA = [
    ("storm.mp4", "FILM STORM", 262), ("orbit.mp4", "FILM ORBIT", 294),
    ("harbor.mkv", "FILM HARBOR", 349), ("lantern.mp4", "FILM LANTERN", 370),
    ("river.mkv", "FILM RIVER", 415), ("summit.mp4", "FILM SUMMIT", 466),
]

# A film with two sound tracks of their own languages and tones and a Chinese
# subtitle track: (file name, label, [(language, title, tone Hz)], subtitle
# (language, title)). It is listed last on the page 剧情片 as TRACK_FILM_TITLE.
TRACK_FILM = ("duet.mkv", "FILM DUET", [("chi", "国语", 523), ("eng", "English", 784)],
              ("chi", "中文字幕"))
TRACK_FILM_TITLE = "双语演示片"
TRACK_FILM_PAGE = "/dyjuqing.html"

HD_CHANNELS = {
    "推荐": ["CCTV-1 综合高清", "湖南卫视高清", "浙江卫视高清", "江苏卫视高清", "东方卫视高清",
             "CCTV-5 体育高清", "凤凰卫视中文台"],
    "央视": ["CCTV-1 综合", "CCTV-2 财经", "CCTV-3 综艺", "CCTV-4 中文国际", "CCTV-5 体育",
             "CCTV-6 电影", "CCTV-7 军事农业", "CCTV-8 电视剧", "CCTV-9 纪录", "CCTV-10 科教",
             "CCTV-11 戏曲", "CCTV-12 社会与法", "CCTV-13 新闻", "CCTV-14 少儿", "CCTV-15 音乐"],
    "卫视": ["湖南卫视", "浙江卫视", "江苏卫视", "东方卫视", "北京卫视", "安徽卫视", "山东卫视",
             "天津卫视", "深圳卫视", "广东卫视", "辽宁卫视", "湖北卫视"],
    "新闻": ["CCTV-13 新闻", "凤凰资讯台", "东方新闻", "第一财经", "北京新闻"],
    "体育": ["CCTV-5 体育", "CCTV-5+ 体育赛事", "广东体育", "五星体育", "北京体育"],
    "娱乐": ["湖南娱乐", "东方娱乐", "欢笑剧场", "都市剧场", "金鹰卡通"],
    "少儿": ["CCTV-14 少儿", "金鹰卡通", "卡酷少儿", "炫动卡通", "嘉佳卡通"],
}

STREAM_EXTRA = ["新闻综合", "都市频道", "经济生活", "影视频道", "公共频道", "少儿频道", "体育休闲"]

FILM_TITLES = [
    "风暴来临", "星际轨道", "港湾往事", "灯笼街", "长河落日", "登顶", "夜行侠", "午夜回声",
    "青春纪念册", "无声的战场", "破晓时分", "归途", "天涯追踪", "城市猎人", "白色迷宫",
    "最后的约定", "远方的家", "烈火英雄", "雨中漫步", "蓝色海岸", "秘密花园", "沙漠之鹰",
]
