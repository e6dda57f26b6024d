"""The text side of the demo site: every page and text file."""
import html
import os

import catalogue as cat

FILLER = "<hehe>"  # the filler marker of private links (a built-in setting of the player)
SITE_NAME = "QUORVI网络电影电视"
VIDEO_SITE = "乐看视频"


def write(root, path, text, encoding="utf-8"):
    full = os.path.join(root, path.lstrip("/"))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(text.encode(encoding))


def head(title, encoding):
    if encoding == "gbk":
        meta = '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
    else:
        meta = '<meta charset="utf-8">'
    return ("<!DOCTYPE html>\n<html>\n<head>\n" + meta + "\n<title>" + html.escape(title) +
            "</title>\n<style>\nbody{font:12px/1.6 sans-serif;margin:8px;background:#f4f6fa;color:#223}\n"
            "a{color:#1a4f9c;text-decoration:none}\n.nav a{margin-right:10px}\n"
            ".list li{list-style:none;padding:2px 0}\n</style>\n</head>\n")


def nav():
    return ('<div class="nav"><a name="top"></a>'
            '<a href="{{SITE}}/index.html">首页</a>'
            '<a href="/gaoqingtuijian.html">高清电视</a>'
            '<a href="mmszhongyang.html">流媒体电视</a>'
            '<a href="/dyzuijinggengxin.html">电影点播</a>'
            '<a href="javascript:window.external.AddFavorite(location.href,document.title)">收藏本站</a>'
            '</div>\n')


def footer():
    return ('<div class="foot"><a href="#top">返回顶部</a> | '
            '<a href="/zizhu.html" target="_blank">给予赞助</a> | '
            '<a href="javascript:void(0)"></a>'
            'Copyright QUORVI</div>\n</body>\n</html>\n')


def programme_items(names, links):
    """Anchors as real catalogue pages hold them: plain, relative, nested
    markup, a line break inside the text, and a duplicate."""
    items = []
    for i, (name, link) in enumerate(zip(names, links)):
        text = html.escape(name)
        if i % 7 == 3:
            parts = name.split(" ", 1)
            if len(parts) == 2:
                text = '<font color="#c00">' + html.escape(parts[0]) + '</font> <b>' + \
                    html.escape(parts[1]) + '</b>'
            else:
                text = '<span class="hot">' + text + '</span>'
        elif i % 7 == 5:
            text = text + "<br>直播"
        href = link
        if i % 5 == 2 and link.startswith("/"):
            href = link[1:]  # relative to the page
        elif i % 5 == 4 and link.startswith("/"):
            href = "{{SITE}}" + link  # absolute
        items.append('<li><a href="' + html.escape(href, quote=True) + '">' + text + '</a></li>')
    if items:
        items.append(items[0])  # the same programme listed twice
    return "\n".join(items)


def catalogue_page(title, section, names, links, encoding):
    body = (head(title + " - " + SITE_NAME, encoding) + "<body>\n" + nav() +
            '<h3><a name="list">' + html.escape(section + " · " + title) + "</a></h3>\n"
            '<ul class="list">\n' + programme_items(names, links) + "\n</ul>\n" + footer())
    return body


def hd_names(caption, index):
    if caption in cat.HD_CHANNELS:
        return cat.HD_CHANNELS[caption]
    base = caption
    return [base + "卫视高清", base + "新闻综合", base + "都市频道", base + "经济生活",
            base + "影视频道", base + "公共频道", base + "少儿频道"][: 5 + index % 3]


def write_catalogue(root):
    for i, (path, caption) in enumerate(cat.HD_PAGES):
        names = hd_names(caption, i)
        links = ["/media/hd/%s.flv" % cat.HD_MEDIA[(i + k) % len(cat.HD_MEDIA)][0]
                 for k in range(len(names))]
        enc = "gbk" if i % 2 == 0 else "utf-8"
        write(root, path, catalogue_page(caption, "高清网络电视", names, links, enc), enc)

    for i, (path, caption) in enumerate(cat.STREAM_PAGES):
        if caption == "广播":
            names = ["音乐之声", "经济之声", "交通广播", "文艺广播"]
        elif caption == "摄像头":
            names = ["西湖实景", "外滩实景", "长城实景"]
        elif caption in ("欧美", "日韩"):
            names = [caption + "新闻台", caption + "音乐台", caption + "电影台", caption + "体育台"]
        else:
            names = [caption + x for x in cat.STREAM_EXTRA[: 4 + i % 4]]
        links = ["/live/%s.ts" % cat.LIVE_MEDIA[(i + k) % len(cat.LIVE_MEDIA)][0]
                 for k in range(len(names))]
        enc = "gbk" if i % 3 == 0 else "utf-8"
        write(root, path, catalogue_page(caption, "流媒体电视", names, links, enc), enc)

    write_film_pages(root, {})


def write_film_pages(root, torrents):
    """The film pages; every third one also lists a film over BitTorrent, once
    as a magnet naming the demo seeder and once as a .torrent from the site
    (torrents: {film file name: info-hash}, empty without media)."""
    for i, (path, caption) in enumerate(cat.FILM_PAGES):
        count = 6 + i % 5
        names = [cat.FILM_TITLES[(i * 3 + k) % len(cat.FILM_TITLES)] for k in range(count)]
        if i >= 9:
            names = [caption + "主演：" + n for n in names]
        links = ["/media/film/%s" % cat.FILM_MEDIA[(i + k) % len(cat.FILM_MEDIA)][0]
                 for k in range(count)]
        film = cat.FILM_MEDIA[i % len(cat.FILM_MEDIA)][0]
        if i % 3 == 0 and film in torrents:
            title = cat.FILM_TITLES[i % len(cat.FILM_MEDIA)]
            names += [title + "（P2P）", title + "（种子）"]
            links += [torrent_magnet(film, torrents[film]), "/p2p/%s.torrent" % film]
        if path == cat.TRACK_FILM_PAGE:
            names.append(cat.TRACK_FILM_TITLE)
            links.append("/media/film/%s" % cat.TRACK_FILM[0])
        enc = "gbk" if i % 2 == 1 else "utf-8"
        write(root, path, catalogue_page(caption, "在线电影点播", names, links, enc), enc)


def torrent_magnet(name, info_hash):
    """A magnet naming the demo seeder, whose address the server fills in."""
    return "magnet:?xt=urn:btih:%s&dn=%s&x.pe={{SEEDER}}" % (info_hash, name)


def write_version_files(root):
    write(root, "/最新.txt", "1.7", "gbk")
    write(root, "/17版本.txt", "1.7", "gbk")
    write(root, "/公告.txt", "欢迎使用QUORVI网络电影电视！高清频道全面提速，祝您观看愉快。", "gbk")
    write(root, "/更新日志.txt", "\r\n".join([
        "V1.7 更新内容：",
        "1.新增高清网络电视频道十余个；",
        "2.流媒体电视缓冲更快更稳定；",
        "3.新增GIF屏幕录制和定时关机；",
        "4.修正全屏播放时的若干问题。",
    ]), "gbk")


def write_service_pages(root):
    write(root, "/tongji.html", head("统计", "utf-8") +
          '<body style="margin:0"><div style="width:20px;height:20px;background:#3a7">'
          '</div></body>\n</html>\n')
    # Shown through a 301 x 250 window whose browser starts at (-11, -17).
    write(root, "/guanggao2.asp", head("广告", "gbk") +
          '<body style="margin:0;overflow:hidden;background:#fff">\n'
          '<div style="position:absolute;left:11px;top:17px;width:301px;height:250px;'
          'background:linear-gradient(160deg,#1d3c78,#3d7bd9);color:#fff;text-align:center;'
          'font-family:sans-serif">\n'
          '<div style="font-size:22px;font-weight:bold;padding-top:38px">QUORVI 1.7</div>\n'
          '<div style="font-size:15px;margin-top:14px">高清电视 · 电影点播 · 流媒体直播</div>\n'
          '<div style="font-size:13px;margin-top:22px">感谢您的支持！</div>\n'
          '<a href="/zizhu.html" target="_blank" style="display:inline-block;margin-top:26px;'
          'padding:6px 22px;background:#ffcc33;color:#333;border-radius:4px">点击了解详情</a>\n'
          '</div>\n</body>\n</html>\n', "gbk")
    write(root, "/zizhu.html", head("给予赞助 - " + SITE_NAME, "utf-8") + "<body>\n" + nav() +
          "<h2>给予赞助</h2>\n<p>QUORVI 是免费软件。如果您喜欢它，欢迎赞助服务器费用。</p>\n"
          "<p>赞助方式：银行转账或在线支付，详见本页说明。</p>\n" + footer())
    skins = [("蓝色经典.she", "蓝色经典"), ("黑色炫酷.she", "黑色炫酷"), ("清新绿.she", "清新绿")]
    items = "\n".join('<li><a href="/skins/%s">%s</a></li>' % (f, n) for f, n in skins)
    write(root, "/xiazai.html", head("皮肤下载 - " + SITE_NAME, "gbk") + "<body>\n" + nav() +
          "<h2>皮肤下载</h2>\n<p>下载后放入程序目录下的“皮肤”文件夹，用“更换皮肤”载入。</p>\n"
          '<ul class="list">\n' + items + "\n</ul>\n" + footer(), "gbk")
    colours = {"蓝色经典.she": ("#dfe8f6", "#1d3c78"), "黑色炫酷.she": ("#202226", "#e0e0e0"),
               "清新绿.she": ("#e4f4e4", "#1f5f2a")}
    for f, (bg, fg) in colours.items():
        write(root, "/skins/" + f,
              "[QUORVI Skin]\r\nname=%s\r\nstylesheet=QWidget { background: %s; color: %s; }\r\n"
              % (f[:-4], bg, fg))
    write(root, "/qvod/download.html", head("P2P播放器下载", "utf-8") + "<body>\n" + nav() +
          "<h2>P2P播放器下载</h2>\n<p>在线电影点播需要安装P2P播放器组件。</p>\n"
          '<p><a href="/qvod/quorvi-p2p-setup.txt">下载安装说明</a></p>\n' + footer())
    write(root, "/qvod/quorvi-p2p-setup.txt",
          "P2P播放器组件随QUORVI一起构建，安装后重新启动QUORVI即可。\r\n", "gbk")


def write_index(root):
    rows = []
    for title, table in (("高清网络电视", cat.HD_PAGES), ("流媒体电视", cat.STREAM_PAGES),
                         ("在线电影点播", cat.FILM_PAGES)):
        links = " ".join('<a href="%s">%s</a>' % (p, html.escape(c)) for p, c in table)
        rows.append("<h3>%s</h3>\n<p>%s</p>" % (title, links))
    write(root, "/index.html", head(SITE_NAME, "utf-8") + "<body>\n" + nav() +
          "<h1>" + SITE_NAME + "</h1>\n" + "\n".join(rows) +
          '\n<p><a href="/v/index.html">' + VIDEO_SITE + '</a> · <a href="/xiazai.html">皮肤下载</a>'
          ' · <a href="/zizhu.html">给予赞助</a></p>\n' + footer())


VIDEOS = [
    # (id, title, media address, kind)
    ("XMTAwMTIzNDU2", "城市夜景延时摄影", "/media/hd/news.flv"),
    ("XMTAwMjM0NTY3", "足球精彩进球集锦", "/media/hd/sport.flv"),
    ("XMTAwMzQ1Njc4", "动画短片：小熊回家", "/media/hd/kids.flv"),
    ("XMTAwNDU2Nzg5", "民乐合奏《春江花月夜》", "/media/hd/music.flv"),
]


def video_page(vid, title, media):
    src = "{{SITE}}" + media
    return (head(title + " - " + VIDEO_SITE, "utf-8") + "<body>\n"
            '<div class="player"><embed src="' + src + '" quality="high" width="480" height="400" '
            'allowScriptAccess="always" type="application/x-shockwave-flash"></embed></div>\n'
            "<h2>" + html.escape(title) + "</h2>\n"
            '<p>分享给好友：<input type="text" id="link1" value="{{SITE}}/v/v_show/id_' + vid +
            '.html"></p>\n'
            "<p>复制HTML代码：<input type=\"text\" id=\"link2\" value='<embed src=\"" + src +
            "\" quality=\"high\" width=\"480\" height=\"400\" align=\"middle\" "
            "allowScriptAccess=\"sameDomain\" type=\"application/x-shockwave-flash\"></embed>'></p>\n"
            '<p><a href="/v/index.html">返回首页</a></p>\n</body>\n</html>\n')


def play_page(title, body_html):
    return (head(title + " - " + VIDEO_SITE, "utf-8") + "<body>\n"
            "<script>var videoId = 1001,kw =\"" + title + "\",isPlayPage = true;</script>\n" +
            body_html + '\n<p><a href="/v/index.html">返回首页</a></p>\n</body>\n</html>\n')


def write_video_site(root):
    for vid, title, media in VIDEOS:
        write(root, "/v/v_show/id_%s.html" % vid, video_page(vid, title, media))
    write(root, "/v/play/selfclosing.html", play_page(
        "海边日出", '<embed src="{{SITE}}/media/hd/world.flv" quality="high" width="480" '
        'height="400" type="application/x-shockwave-flash" />'))
    write(root, "/v/play/closed.html", play_page(
        "山间溪流", '<embed src="{{SITE}}/media/hd/drama.flv" width="480" height="400" '
        'type="application/x-shockwave-flash"></embed>'))
    write(root, "/v/play/mixed.html", play_page(
        "街头艺人", '<embed src="{{SITE}}/media/hd/music.flv" width="480" height="400" '
        'type="application/x-shockwave-flash" />\n<p>推荐：</p>\n'
        '<embed src="{{SITE}}/media/hd/kids.flv" type="application/x-shockwave-flash"></embed>'))
    write(root, "/v/play/outside.html", play_page(
        "无法播放的视频", '<embed src="{{SITE}}/media/hd/news.flv" width="480" height="400" />\n'
        '<object type="application/x-shockwave-flash" data="/v/player.swf"></object>'))
    write(root, "/v/play/noflash.html", play_page("图文页面", "<p>这一页没有视频。</p>"))

    m = FILLER
    private = [
        # mode l: the decoded address is fetched and searched
        ("HEHE://{{HOST}}/v/" + m + "play/closed.html" + m + "l", "私享：山间溪流"),
        ("hehe://{{HOST}}/v/play/" + m + "selfclosing.html" + "L", "私享：海边日出"),
        # mode z: nothing happens
        ("HEHE://{{HOST}}/v/play/" + m + "closed.htmlz", "私享：暂停分享"),
        # any other mode: the decoded text itself holds the embed
        ("HEHE://{{HOST}}/" + m + '<embed src="{{SITE}}/media/hd/sport.flv" '
         'type="application/x-shockwave-flash" />' + m + "x", "私享：精彩进球"),
    ]
    items = []
    for vid, title, _ in VIDEOS:
        items.append('<li><a href="/v/v_show/id_%s.html" target="_blank">%s</a></li>'
                     % (vid, html.escape(title)))
    for page, title in (("selfclosing", "海边日出"), ("closed", "山间溪流"), ("mixed", "街头艺人"),
                        ("outside", "无法播放的视频"), ("noflash", "图文页面")):
        items.append('<li><a href="/v/play/%s.html" target="_blank">%s</a></li>' % (page, title))
    for link, title in private:
        items.append('<li><a href="%s" target="_blank">%s</a></li>'
                     % (html.escape(link, quote=True), html.escape(title)))
    write(root, "/v/index.html", head(VIDEO_SITE + " - 首页", "utf-8") + "<body>\n"
          "<h1>" + VIDEO_SITE + "</h1>\n<p>点击视频在新窗口播放。</p>\n"
          '<ul class="list">\n' + "\n".join(items) + "\n</ul>\n</body>\n</html>\n")


def write_all(root):
    write_catalogue(root)
    write_version_files(root)
    write_service_pages(root)
    write_index(root)
    write_video_site(root)
