#pragma once
#include "app/MainUi.h"
#include "catalogue/Catalogue.h"

namespace quorvi {

// The units of MainWindow's design that the catalogue works on.
inline CatalogueUnits catalogueUnits(const MainUi& ui) {
    CatalogueUnits u;
    u.window = ui.window;
    u.addressBox = ui.地址编辑框;
    u.browserHost = ui.WebBrowser1;
    u.categoryLists = {ui.高清地区列表框, ui.流媒体地区列表框, ui.电影节目列表框};
    u.programmeLists = {ui.节目列表框, ui.节目列表框流媒体, ui.节目列表框电影};
    u.enumerateButtons = {ui.高清枚举按钮, ui.流媒体枚举按钮, ui.电影枚举按钮};
    u.refreshButton = ui.按钮6;
    u.searchButton = ui.按钮5;
    return u;
}

}  // namespace quorvi
