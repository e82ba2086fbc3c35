"""The shell's layout files (JSON; docs/layout-format.md), under the names the
code loads them by."""

FNT = "rcommon/rfont/common_btx_write.fnt"


def node(kind, name, pos=(0, 0), size=None, anchor=None, children=None, **props):
    n = {"type": kind, "name": name, "position": list(pos)}
    if size is not None:
        n["size"] = list(size)
    if anchor is not None:
        n["anchor"] = list(anchor)
    n.update(props)
    if children:
        n["children"] = children
    return n


def doc(root, animation=None):
    d = {"format": "felt-layout", "version": 1, "root": root}
    if animation:
        d["animation"] = animation
    return d


def popup_button(name, image, pos, word, size=(220, 80)):
    return node("Button", name, pos, size, [0.5, 0.5], normal=image, pressed=image,
                children=[node("TextBMFont", "BMFont_word", (size[0] / 2, size[1] / 2), anchor=[0.5, 0.5],
                               fnt=FNT, text=word)])


def popup(w, h, bg, font_size, scale):
    cx = w / 2
    bw, bh = int(220 * scale), int(80 * scale)
    return doc(node("Node", "popupRoot", size=(w, h), children=[
        node("ImageView", "Image_bg", (cx, h / 2), (w, h), [0.5, 0.5], image=bg, scale9=True,
             capInsets=[40, 40, 40, 40]),
        node("ImageView", "Image_title", (cx, h - 36), anchor=[0.5, 0.5], image="Common/popup/tiltle_img_Not.png"),
        node("Button", "Button_close", (w - 30, h - 30), (64, 64), [0.5, 0.5],
             normal="rcommon/newPopup/popup_btn_close.png", pressed="rcommon/newPopup/popup_btn_close.png"),
        node("Text", "Text_content", (cx, h / 2 + 30), anchor=[0.5, 0.5], text="", fontSize=font_size,
             color=[255, 255, 255], hAlign="center", vAlign="center", areaSize=[w - 120, h - 220]),
        node("ScrollView", "ScrollView_content", (60, 120), (w - 120, h - 200), [0, 0], visible=False,
             direction="vertical", innerSize=[w - 120, h - 200], clipping=True),
        popup_button("btn_left", "rcommon/newPopup/ui_button_yes.png", (w * 0.27, 60), "YES", (bw, bh)),
        popup_button("btn_right", "rcommon/newPopup/ui_button_no.png", (w * 0.73, 60), "NO", (bw, bh)),
        popup_button("btn_middle", "rcommon/newPopup/ui_button_ok.png", (cx, 60), "OK", (bw, bh)),
    ]), animation={
        "fps": 60, "duration": 12,
        "animations": [{"name": "show", "start": 0, "end": 12}],
        "timelines": [{"node": "Image_bg", "property": "opacity",
                       "frames": [{"frame": 0, "value": 0}, {"frame": 12, "value": 255}]}],
        "events": [{"frame": 12, "name": "shown"}]})


def keyboard(w, h, panel_w, panel_h, panel_pos, bg, key_w, key_h):
    keys = []
    gap_x = (panel_w - 3 * key_w) / 4
    gap_y = (panel_h - 4 * key_h) / 5
    layout = ["123", "456", "789", "d0"]
    for row, chars in enumerate(layout):
        for col, ch in enumerate(chars):
            x = gap_x + key_w / 2 + col * (key_w + gap_x)
            y = panel_h - (gap_y + key_h / 2 + row * (key_h + gap_y))
            name = "number_del" if ch == "d" else f"number_{ch}"
            image = "rcommon/rkeyboard/key_del.png" if ch == "d" else f"rcommon/rkeyboard/key_{ch}.png"
            keys.append(node("Button", name, (x, y), (key_w, key_h), [0.5, 0.5], normal=image, pressed=image,
                             scale9=True, capInsets=[20, 20, 70, 30]))
    return doc(node("Node", "keyboardRoot", size=(w, h), children=[
        node("ImageView", "Image_bg", panel_pos, (panel_w, panel_h), [0.5, 0.5], image=bg, scale9=True,
             capInsets=[30, 30, 340, 300] if panel_w < 500 else [30, 30, 660, 360], children=keys)]))


def update_scene():
    return doc(node("Node", "updateRoot", size=(1334, 750), children=[
        node("ImageView", "Image_bg", (667, 375), anchor=[0.5, 0.5], image="login/login_img_bg.png"),
        node("ImageView", "Image_logo", (667, 460), anchor=[0.5, 0.5], image="login/login_img_logoBr.png"),
        node("ImageView", "Image_barBg", (667, 150), anchor=[0.5, 0.5], image="rloading/update_bar_bg.png"),
        node("LoadingBar", "slider_update", (667, 150), anchor=[0.5, 0.5], image="rloading/update_bar.png",
             percent=0, direction="left"),
        node("Text", "Label_progress", (667, 200), anchor=[0.5, 0.5], text="0%", fontSize=28,
             color=[255, 255, 255]),
        node("Text", "Text_tips", (667, 100), anchor=[0.5, 0.5], text="Updating resources, please wait",
             fontSize=22, color=[220, 220, 220]),
    ]))


def update_fail():
    return doc(node("Node", "failRoot", size=(700, 400), children=[
        node("ImageView", "Image_bg", (350, 200), anchor=[0.5, 0.5], image="rloading/fail_panel_bg.png"),
        node("Text", "Text_title", (350, 340), anchor=[0.5, 0.5], text="Update failed", fontSize=32,
             color=[255, 220, 120]),
        node("Text", "Text_link", (350, 220), anchor=[0.5, 0.5], text="", fontSize=26, color=[255, 255, 255]),
        node("Button", "Button_link", (350, 90), (300, 80), [0.5, 0.5], normal="rloading/fail_btn_link.png",
             pressed="rloading/fail_btn_link.png", title="Download", titleFontSize=28),
    ]))


def marquee():
    return doc(node("Node", "pmdRoot", size=(800, 50), children=[
        node("Panel", "Panel_pmd", (0, 0), (800, 50), [0, 0], clipping=True, children=[
            node("ImageView", "Image_pmdBg", (400, 25), anchor=[0.5, 0.5], image="rcommon/pmd/pmd_bg.png"),
            node("Text", "Text_pmd", (800, 25), anchor=[0.5, 0.5], text="", fontSize=24, visible=False,
                 color=[255, 240, 160]),
        ]),
    ]))


def all_layouts():
    return {
        "rloading/update.csb": update_scene(),
        "rloading/rfailedtoload.csb": update_fail(),
        "rcommon/newPopup/popupMiddleNew.csb": popup(760, 480, "rcommon/newPopup/popup_bg_middle.png", 24, 1.0),
        "rcommon/newPopup/popupLittleNew.csb": popup(600, 360, "rcommon/newPopup/popup_bg_little.png", 22, 0.8),
        "rcommon/rkeyboard/rkeyboard_s.csb": keyboard(1334, 750, 400, 360, (1100, 200),
                                                      "rcommon/rkeyboard/keyboard_bg.png", 110, 70),
        "rcommon/rkeyboard/rkeyboard_s_portait.csb": keyboard(750, 1334, 720, 420, (375, 230),
                                                              "rcommon/rkeyboard/keyboard_bg_portrait.png",
                                                              200, 80),
        "rcommon/pmd/pmdPanel.csb": marquee(),
    }
