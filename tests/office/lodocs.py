#!/usr/bin/python3
# Makes Office documents the way a candidate does: LibreOffice headless opens
# the material file, applies the task (or a mistake) and saves. Runs under
# Debian's /usr/bin/python3, where the uno module lives.
#
#   lodocs.py WORD_MATERIAL XLSX_MATERIAL OUTDIR   every variant the tests use
#   lodocs.py --demo OFFICE_DIR                    the demo bank's material and
#                                                  reference files (committed)
#   lodocs.py --resave OUTDIR FILE...              each file opened and saved
#                                                  again by LibreOffice, as lo-NAME
#
# Each run has its own profile and pipe, and removes the lock files it leaves.

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.awt import Rectangle

FILTERS = {".docx": "MS Word 2007 XML", ".xlsx": "Calc MS Excel 2007 XML", ".pptx": "Impress MS PowerPoint 2007 XML"}


def props(**kw):
    out = []
    for k, v in kw.items():
        p = PropertyValue()
        p.Name = k
        p.Value = v
        out.append(p)
    return tuple(out)


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


class Office:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="lodocs-profile-")
        self.pipe = "lodocs%d" % os.getpid()
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + url(self.profile),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + 60
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except Exception:
                if time.time() > deadline or self.proc.poll() is not None:
                    raise RuntimeError("LibreOffice did not start")
                time.sleep(0.2)
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

    def load(self, path):
        for lock in glob.glob(os.path.join(os.path.dirname(os.path.abspath(path)), ".~lock.*#")):
            os.remove(lock)
        doc = self.desktop.loadComponentFromURL(url(path), "_blank", 0, props(Hidden=True))
        if doc is None:
            raise RuntimeError("cannot open " + path)
        return doc

    def new(self, kind):
        return self.desktop.loadComponentFromURL("private:factory/" + kind, "_blank", 0, props(Hidden=True))

    def save(self, doc, path):
        ext = os.path.splitext(path)[1]
        doc.storeToURL(url(path), props(FilterName=FILTERS[ext], Overwrite=True))
        doc.close(True)

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def paragraphs(doc):
    out = []
    e = doc.Text.createEnumeration()
    while e.hasMoreElements():
        p = e.nextElement()
        if p.supportsService("com.sun.star.text.Paragraph"):
            out.append(p)
    return out


def set_font(p, asian, latin, size, bold):
    p.CharFontNameAsian = asian
    p.CharFontName = latin
    p.CharHeight = size
    p.CharHeightAsian = size
    weight = 150.0 if bold else 100.0
    p.CharWeight = weight
    p.CharWeightAsian = weight


# The Word task: title 黑体 二号 bold centred; body 宋体 小四, first line 2
# characters, 1.5 lines; second paragraph shaded; A4 with 2.5 cm top/bottom.
def word_task(doc, title_size=22, title_font="黑体", indent=True, insert=None):
    paras = paragraphs(doc)
    title, body = paras[0], paras[1:]
    set_font(title, title_font, "Times New Roman", title_size, True)
    title.ParaAdjust = uno.Enum("com.sun.star.style.ParagraphAdjust", "CENTER")
    spacing = uno.createUnoStruct("com.sun.star.style.LineSpacing")
    spacing.Mode = 0
    spacing.Height = 150
    for p in body:
        set_font(p, "宋体", "Times New Roman", 12, False)
        p.ParaFirstLineIndent = int(round(2 * 12 * 2540 / 72)) if indent else 0
        p.ParaLineSpacing = spacing
    body[0].ParaBackColor = 0xDDEBF7
    body[0].ParaBackTransparent = False
    page = doc.StyleFamilies.getByName("PageStyles").getByName("Standard")
    page.Width, page.Height = 21000, 29700
    page.TopMargin, page.BottomMargin = 2500, 2500
    if insert:
        cursor = doc.Text.createTextCursorByRange(title.getEnd())
        doc.Text.insertControlCharacter(cursor, 0, False)  # PARAGRAPH_BREAK
        doc.Text.insertString(cursor, insert, False)


# The Word table task: a 3×3 table after the text, centred on the page, cell
# B2 (row 2, column 2) shaded FFC000.
def word_table_task(doc, centre=True, shade="B2"):
    table = doc.createInstance("com.sun.star.text.TextTable")
    table.initialize(3, 3)
    doc.Text.insertTextContent(doc.Text.getEnd(), table, False)
    table.getCellByName("A1").String = "姓名"
    if centre:
        table.HoriOrient = uno.getConstantByName("com.sun.star.text.HoriOrientation.CENTER")
        table.RelativeWidth = 60
    if shade:
        cell = table.getCellByName(shade)
        cell.BackColor = 0xFFC000
        cell.BackTransparent = False


# The Word columns task: the page in two columns, 0.75 cm apart.
def word_columns_task(doc, count=2, distance=750):
    page = doc.StyleFamilies.getByName("PageStyles").getByName("Standard")
    columns = page.TextColumns
    columns.setColumnCount(count)
    columns.AutomaticDistance = distance
    page.TextColumns = columns


def excel_task(doc, typed=False, chart="bar", formula=True, second=None):
    sheet = doc.Sheets.getByIndex(0)
    if typed:
        sheet.getCellRangeByName("B6").Value = 355
    elif formula:
        sheet.getCellRangeByName("B6").Formula = "=SUM(B2:B5)"
    sheet.getCellRangeByName("B7").Formula = "=AVERAGE(B2:B5)"
    if chart:
        area = sheet.getCellRangeByName("A1:B5").RangeAddress
        rect = Rectangle(3000, 500, 12000, 7500)
        sheet.Charts.addNewByName("chart1", rect, (area,), True, True)
        emb = sheet.Charts.getByName("chart1").EmbeddedObject
        if chart == "line":
            emb.Diagram = emb.createInstance("com.sun.star.chart.LineDiagram")
        emb.HasMainTitle = True
        emb.Title.String = "季度销售额"
    if second:
        # A second chart below the first: a pie of the same quarters.
        area = sheet.getCellRangeByName("A1:B5").RangeAddress
        sheet.Charts.addNewByName("chart2", Rectangle(3000, 8500, 12000, 7500), (area,), True, True)
        emb = sheet.Charts.getByName("chart2").EmbeddedObject
        emb.Diagram = emb.createInstance("com.sun.star.chart.PieDiagram")
        emb.HasMainTitle = True
        emb.Title.String = second


# Part of a paragraph formatted apart, as when the candidate selects a few
# characters: count characters from the start, then length of them.
def format_part(paragraph, start, length, **props):
    cursor = paragraph.getText().createTextCursorByRange(paragraph.getStart())
    cursor.goRight(start, False)
    cursor.goRight(length, True)
    for k, v in props.items():
        setattr(cursor, k, v)


# Mistakes inside one paragraph: the title's "发展" in 楷体, the last characters
# of the first body paragraph in 10.5 pt.
def word_part_task(doc):
    word_task(doc)
    paras = paragraphs(doc)
    format_part(paras[0], 3, 2, CharFontNameAsian="楷体")
    body = paras[1]
    n = len(body.getString())
    format_part(body, n - 4, 4, CharHeight=10.5, CharHeightAsian=10.5)


# Paragraph styles as a candidate makes them: a body style with a first-line
# indent of 2 characters, and a centred heading style based on it that takes
# the indent away again.
def word_styles_task(doc):
    styles = doc.StyleFamilies.getByName("ParagraphStyles")
    body = doc.createInstance("com.sun.star.style.ParagraphStyle")
    styles.insertByName("正文缩进", body)
    body.ParentStyle = "Standard"
    body.ParaFirstLineIndent = int(round(2 * 12 * 2540 / 72))
    body.CharHeight = 12
    body.CharHeightAsian = 12
    heading = doc.createInstance("com.sun.star.style.ParagraphStyle")
    styles.insertByName("居中标题", heading)
    heading.ParentStyle = "正文缩进"
    heading.ParaFirstLineIndent = 0
    heading.ParaAdjust = uno.Enum("com.sun.star.style.ParagraphAdjust", "CENTER")
    paras = paragraphs(doc)
    paras[0].ParaStyleName = "居中标题"
    for p in paras[1:]:
        p.ParaStyleName = "正文缩进"
        p.setPropertyToDefault("ParaFirstLineIndent")


# Formulas with absolute references and without a function.
def excel_formula_task(doc):
    excel_task(doc)
    sheet = doc.Sheets.getByIndex(0)
    sheet.getCellRangeByName("B6").Formula = "=SUM($B$2:$B$5)"
    sheet.getCellRangeByName("C2").Formula = "=B2/$B$6"
    sheet.getCellRangeByName("D2").Formula = "=B2*2"


def ppt_material(office, path):
    doc = office.new("simpress")
    pages = doc.DrawPages
    first = pages.getByIndex(0)
    first.Layout = 0  # title slide
    first.getByIndex(0).String = "信息技术基础"
    if first.Count > 1:
        first.getByIndex(1).String = "第一章"
    second = pages.insertNewByIndex(0)
    second.Layout = 1  # title and content
    second.getByIndex(0).String = "计算机的组成"
    second.getByIndex(1).String = "运算器、控制器、存储器、输入设备和输出设备"
    office.save(doc, path)


# The PowerPoint task: slide 1 title 黑体 40 磅; slide 2 "推进" transition.
def ppt_task(doc, transition=True, title_font="黑体", second_size=None):
    pages = doc.DrawPages
    title = pages.getByIndex(0).getByIndex(0)
    # Selected text gets the font, as when the candidate selects the title.
    cursor = title.Text.createTextCursor()
    cursor.gotoStart(False)
    cursor.gotoEnd(True)
    cursor.CharFontNameAsian = title_font
    cursor.CharHeight = 40
    cursor.CharHeightAsian = 40
    if second_size:
        # The title's last two characters in another size.
        cursor.gotoStart(False)
        cursor.goRight(len(title.getString()) - 2, False)
        cursor.gotoEnd(True)
        cursor.CharHeight = second_size
        cursor.CharHeightAsian = second_size
    if transition:
        slide = pages.getByIndex(1)
        slide.TransitionType = uno.getConstantByName("com.sun.star.animations.TransitionType.PUSHWIPE")
        slide.TransitionSubtype = uno.getConstantByName("com.sun.star.animations.TransitionSubType.FROMBOTTOM")


def demo(office_dir):
    office = Office()
    try:
        def make(src, material, answer, task):
            tmp = material + ".new" + os.path.splitext(material)[1]
            doc = office.load(src)
            office.save(doc, tmp)
            os.replace(tmp, material)
            os.makedirs(os.path.dirname(answer), exist_ok=True)
            doc = office.load(material)
            task(doc)
            office.save(doc, answer)

        w = os.path.join(office_dir, "word01", "计算机发展简史.docx")
        make(w, w, os.path.join(office_dir, "word01", "answer", "计算机发展简史.docx"), word_task)
        x = os.path.join(office_dir, "excel01", "销售统计.xlsx")
        make(x, x, os.path.join(office_dir, "excel01", "answer", "销售统计.xlsx"), excel_task)
        p = os.path.join(office_dir, "ppt01", "信息技术基础.pptx")
        os.makedirs(os.path.dirname(p), exist_ok=True)
        ppt_material(office, p)
        make(p, p, os.path.join(office_dir, "ppt01", "answer", "信息技术基础.pptx"), ppt_task)
    finally:
        office.close()


def main():
    if sys.argv[1] == "--demo":
        demo(sys.argv[2])
        return
    if sys.argv[1] == "--resave":
        out = sys.argv[2]
        office = Office()
        try:
            for src in sys.argv[3:]:
                office.save(office.load(src), os.path.join(out, "lo-" + os.path.basename(src)))
        finally:
            office.close()
            for lock in glob.glob(os.path.join(out, ".~lock.*#")):
                os.remove(lock)
        return
    word, xlsx, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    office = Office()
    try:
        def variant(src, name, apply):
            doc = office.load(src)
            if apply:
                apply(doc)
            office.save(doc, os.path.join(out, name))

        variant(word, "word-material.docx", None)
        variant(word, "word-right.docx", word_task)
        variant(word, "word-size.docx", lambda d: word_task(d, title_size=16))
        variant(word, "word-font.docx", lambda d: word_task(d, title_font="楷体"))
        variant(word, "word-indent.docx", lambda d: word_task(d, indent=False))
        variant(word, "word-inserted.docx", lambda d: word_task(d, indent=False, insert="（本文供课堂使用）"))
        variant(word, "word-table.docx", word_table_task)
        variant(word, "word-table-left.docx", lambda d: word_table_task(d, centre=False))
        variant(word, "word-table-unshaded.docx", lambda d: word_table_task(d, shade=None))
        variant(word, "word-table-wrongcell.docx", lambda d: word_table_task(d, shade="C3"))
        variant(word, "word-columns.docx", word_columns_task)
        variant(word, "word-parts.docx", word_part_task)
        variant(word, "word-styles.docx", word_styles_task)
        variant(xlsx, "excel-material.xlsx", None)
        variant(xlsx, "excel-right.xlsx", excel_task)
        variant(xlsx, "excel-typed.xlsx", lambda d: excel_task(d, typed=True))
        variant(xlsx, "excel-line.xlsx", lambda d: excel_task(d, chart="line"))
        variant(xlsx, "excel-twocharts.xlsx", lambda d: excel_task(d, second="季度占比"))
        variant(xlsx, "excel-formulas.xlsx", excel_formula_task)
        ppt = os.path.join(out, "ppt-material.pptx")
        ppt_material(office, ppt)
        variant(ppt, "ppt-right.pptx", ppt_task)
        variant(ppt, "ppt-notransition.pptx", lambda d: ppt_task(d, transition=False))
        variant(ppt, "ppt-font.pptx", lambda d: ppt_task(d, title_font="宋体"))
        variant(ppt, "ppt-parts.pptx", lambda d: ppt_task(d, second_size=36))
    finally:
        office.close()
        for lock in glob.glob(os.path.join(out, ".~lock.*#")):
            os.remove(lock)


if __name__ == "__main__":
    main()
