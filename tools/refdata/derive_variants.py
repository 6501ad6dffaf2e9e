#!/usr/bin/python3
"""Derives data/variants.csv, the variant-character table of the reference database.

A pair turns a variant kanji into the form Japan Post writes. Both the keys of the
address table and the user's addresses go through the same pairs, so a pair can only
merge two keys, never hide a name; the builder refuses a table that merges two places.

Sources, in this order:
  1. the pairs addresses need most (listed below, checked by hand);
  2. Unihan kJinmeiyoKanji "YEAR:U+XXXX": the old forms the Japanese name-kanji list
     pairs with their standard form; then the old forms of the Joyo kanji table
     (JOYO_OLD_FORMS, which Unihan does not give);
  3. Unihan kZVariant / kSemanticVariant / kSpecializedSemanticVariant /
     kTraditionalVariant / kSimplifiedVariant pairs whose target is a standard
     Japanese form (Joyo or Jinmeiyo kanji, not itself an old form) and whose source
     is not (a standard form is what Japan Post writes and must stay);
  4. CJK compatibility ideographs of JIS X 0213 whose canonical form is a standard
     form (the ones a Japanese keyboard produces).
Only one UTF-16 code unit to one; chains are resolved so that no target is itself
replaced later; at most 917 pairs.

Usage: derive_variants.py [Unihan directory] > data/variants.csv
"""
import bz2
import csv
import os
import sys
import unicodedata

MAX_PAIRS = 917

ADDRESS_PAIRS = [
    ("條", "条"), ("澤", "沢"), ("濱", "浜"), ("邊", "辺"), ("邉", "辺"), ("嶋", "島"),
    ("﨑", "崎"), ("髙", "高"), ("廣", "広"), ("國", "国"), ("櫻", "桜"), ("德", "徳"),
    ("惠", "恵"), ("靜", "静"), ("豐", "豊"), ("瀧", "滝"), ("龍", "竜"), ("眞", "真"),
    ("冨", "富"), ("ヶ", "ケ"), ("ヵ", "カ"),
    # Seen in addresses and in none of the sources below: 桧 and 檜 are both name
    # kanji (Japan Post writes 檜山郡 and 桧岱), 蕊 and 蘂 variants of one another.
    ("桧", "檜"), ("蕊", "蘂"),
]

# The old forms that the Joyo kanji table gives in parentheses beside its standard
# forms, written here as old form and standard form one after the other. Unihan
# links many of them only through Chinese simplification (臺 → 台) or not at all
# (驛 → 駅), so they cannot be derived from it. Forms that are only CJK
# compatibility ideographs are left to step 4.
JOYO_OLD_FORMS = """
亞亜 惡悪 壓圧 圍囲 醫医 爲為 壹壱 隱隠 榮栄 營営 衞衛 驛駅 圓円 鹽塩 緣縁 艷艶 應応
歐欧 毆殴 櫻桜 奧奥 橫横 溫温 穩穏 假仮 價価 畫画 會会 繪絵 壞壊 懷懐 槪概 擴拡 殼殻
覺覚 學学 嶽岳 樂楽 渴渇 罐缶 卷巻 陷陥 勸勧 寬寛 關関 歡歓 觀観 氣気 旣既 歸帰 龜亀
僞偽 戲戯 犧犠 舊旧 據拠 擧挙 虛虚 峽峡 挾挟 狹狭 鄕郷 曉暁 區区 驅駆 勳勲 薰薫 徑径
莖茎 揭掲 溪渓 經経 螢蛍 輕軽 繼継 鷄鶏 藝芸 擊撃 缺欠 硏研 縣県 儉倹 劍剣 險険 圈圏
檢検 獻献 權権 顯顕 驗験 嚴厳 效効 恆恒 黃黄 鑛鉱 號号 黑黒 碎砕 濟済 齋斎 劑剤 雜雑
參参 棧桟 蠶蚕 慘惨 贊賛 殘残 絲糸 齒歯 兒児 辭辞 濕湿 實実 寫写 釋釈 壽寿 收収 從従
澁渋 獸獣 縱縦 肅粛 處処 緖緒 敍叙 將将 稱称 涉渉 燒焼 證証 奬奨 狀状 乘乗 淨浄 剩剰
疊畳 繩縄 壤壌 孃嬢 讓譲 釀醸 觸触 囑嘱 寢寝 愼慎 盡尽 圖図 粹粋 醉酔 穗穂 隨随 髓髄
樞枢 數数 瀨瀬 聲声 齊斉 竊窃 攝摂 專専 淺浅 戰戦 踐践 錢銭 潛潜 纖繊 禪禅 雙双 壯壮
爭争 莊荘 搜捜 插挿 巢巣 曾曽 瘦痩 裝装 總総 騷騒 增増 藏蔵 臟臓 卽即 屬属 續続 墮堕
對対 體体 帶帯 滯滞 臺台 擇択 擔担 單単 膽胆 團団 斷断 彈弾 遲遅 癡痴 蟲虫 晝昼 鑄鋳
廳庁 徵徴 聽聴 敕勅 鎭鎮 遞逓 鐵鉄 點点 轉転 傳伝 燈灯 當当 黨党 盜盗 稻稲 鬭闘 獨独
讀読 屆届 貳弐 惱悩 腦脳 霸覇 拜拝 廢廃 賣売 麥麦 發発 髮髪 拔抜 晚晩 蠻蛮 祕秘 甁瓶
拂払 佛仏 倂併 竝並 餠餅 辨弁 瓣弁 辯弁 變変 步歩 寶宝 襃褒 飜翻 每毎 萬万 滿満 麵麺
默黙 彌弥 譯訳 藥薬 與与 豫予 餘余 譽誉 搖揺 樣様 謠謡 來来 賴頼 亂乱 覽覧 兩両 獵猟
綠緑 淚涙 壘塁 禮礼 勵励 戾戻 靈霊 齡齢 曆暦 歷歴 戀恋 鍊錬 爐炉 勞労 郞郎 樓楼 錄録
灣湾
""".split()

# Dash-like characters people type between numbers; the key's own dash is the wide
# hyphen-minus the normalisation makes of "-".
WIDE_HYPHEN = "\uFF0D"
DASHES = ["\u2010", "\u2011", "\u2012", "\u2013", "\u2014", "\u2015", "\u2212",
          "\uFE58", "\uFE63", "\u30FC", "\uFF70", "\u2500", "\u2501"]

# Semantic variants in Unihan follow Chinese dictionaries and pair characters that are
# different words in Japanese (鯰 and 鮎), so they are taken only for sources outside
# JIS X 0208, whose extra characters are mostly glyph variants of a standard form.
JIS0208 = "kJis0"
JIS0213 = "kJIS0213"


def code_point(token):
    return chr(int(token.split("<")[0][2:], 16))


def read_unihan(directory, name):
    with bz2.open(os.path.join(directory, name), "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3:
                yield code_point(parts[0]), parts[1], parts[2]


def bmp(ch):
    return len(ch) == 1 and ord(ch) <= 0xFFFF


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    joyo, jinmeiyo, old_form_of, jis, jis0208 = set(), set(), {}, set(), set()
    uncommon = set()
    for ch, field, value in read_unihan(directory, "Unihan_OtherMappings.txt.bz2"):
        if field == JIS0208:
            jis0208.add(ch)
        if field in (JIS0208, JIS0213):
            jis.add(ch)
        if field not in ("kJoyoKanji", "kJinmeiyoKanji"):
            continue
        if ":" in value:
            old_form_of[ch] = code_point(value.split(":")[1])
        elif value.startswith("U+"):
            uncommon.add(code_point(value))  # the 2010 glyph, not what Japan Post writes
            joyo.add(ch)
        elif field == "kJoyoKanji":
            joyo.add(ch)
        else:
            jinmeiyo.add(ch)
    standard = (joyo | jinmeiyo) - set(old_form_of) - uncommon

    pairs = {}
    order = []

    def add(source, target):
        if source in pairs or source == target or not (bmp(source) and bmp(target)):
            return
        pairs[source] = target
        order.append(source)

    for s, t in ADDRESS_PAIRS:
        add(s, t)
    for d in DASHES:
        add(d, WIDE_HYPHEN)
    for s, t in sorted(old_form_of.items()):
        # 亘 and 亙 are both name kanji: only an old form of a Joyo kanji is replaced.
        if t in standard and t in joyo:
            add(s, t)
    for s, t in JOYO_OLD_FORMS:
        # An old form that is itself a name kanji (嶽, 燈, 曾) is a standard form
        # that people choose for names and Japan Post writes: it stays.
        if t in joyo and s not in standard and s in jis:
            add(s, t)

    candidates = {}
    for ch, field, value in read_unihan(directory, "Unihan_Variants.txt.bz2"):
        if ch in standard or ch in old_form_of or ch not in jis:
            continue
        if field != "kZVariant" and not (field == "kSemanticVariant" and ch not in jis0208):
            continue
        targets = [code_point(v) for v in value.split()]
        for t in targets:
            if t in standard and (field == "kZVariant" or t in joyo):
                candidates.setdefault(ch, set()).add(t)
    for s in sorted(candidates):
        targets = candidates[s]
        joyo_targets = targets & joyo
        chosen = joyo_targets if joyo_targets else targets
        if len(chosen) == 1:  # more than one standard form: no safe choice
            add(s, next(iter(chosen)))

    for cp in range(0xF900, 0xFB00):
        s = chr(cp)
        t = unicodedata.normalize("NFC", s)
        if t != s and s in jis and (t in standard or t in pairs):
            add(s, t)

    def final(ch):
        seen = set()
        while ch in pairs and ch not in seen:
            seen.add(ch)
            ch = pairs[ch]
        return ch

    rows = [(s, final(s)) for s in order]
    rows = [(s, t) for s, t in rows if s != t]
    if len(rows) > MAX_PAIRS:
        sys.exit(f"{len(rows)} pairs, more than {MAX_PAIRS}")
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["異体字", "標準字"])
    out.writerows(rows)
    print(f"{len(rows)} pairs", file=sys.stderr)


if __name__ == "__main__":
    main()
