#!/usr/bin/python3
# Documents from a second producer (python-docx, openpyxl): styles instead of
# direct formatting, theme fonts, a table, a header; a sorted, merged sheet.
#   pydocs.py OUTDIR
#   pydocs.py --bench OUTDIR    a 300-paragraph .docx and a 5 000-row .xlsx
#                               for the benchmark

import os
import sys

from docx import Document
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.table import WD_TABLE_ALIGNMENT
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Pt
from openpyxl import Workbook
from openpyxl.styles import Font


def word(path):
    doc = Document()
    style = doc.styles.add_style("ReportTitle", WD_STYLE_TYPE.PARAGRAPH)
    style.base_style = doc.styles["Normal"]
    style.font.size = Pt(18)
    style.font.bold = True
    style.element.get_or_add_rPr().get_or_add_rFonts().set(qn("w:eastAsia"), "黑体")
    doc.add_paragraph("报告标题", style="ReportTitle")
    doc.add_paragraph("正文段落 using the theme font")
    direct = doc.add_paragraph(style="ReportTitle").add_run("直接格式")
    direct.font.size = Pt(16)
    table = doc.add_table(rows=3, cols=2)
    table.cell(0, 0).text = "项目"
    # A styled table centred, one cell shaded by hand as python-docx users do.
    styled = doc.add_table(rows=3, cols=2, style="Medium Shading 1 Accent 1")
    styled.alignment = WD_TABLE_ALIGNMENT.CENTER
    shd = OxmlElement("w:shd")
    shd.set(qn("w:val"), "clear")
    shd.set(qn("w:fill"), "FFC000")
    styled.cell(2, 1)._tc.get_or_add_tcPr().append(shd)
    doc.sections[0].header.paragraphs[0].text = "课程报告"
    doc.save(path)


def book(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "成绩表"
    ws.append(["姓名", "语文", "数学", "总分"])
    for row, (name, a, b) in enumerate([("张三", 95.5, 90), ("李四", 88, 92), ("王五", 70, 65)], start=2):
        ws.append([name, a, b, "=SUM(B%d:C%d)" % (row, row)])
        ws.cell(row=row, column=2).number_format = "0.00"
    ws["A1"].font = Font(bold=True, name="黑体")
    ws.merge_cells("A6:D6")
    ws["A6"] = "制表：教务处"
    ws.column_dimensions["A"].width = 15
    wb.save(path)


def bench(out):
    doc = Document()
    for i in range(1, 301):
        p = doc.add_paragraph()
        for r in range(4):
            run = p.add_run("第%d段的第%d处文字，计算机基础知识与办公软件应用。" % (i, r))
            run.font.size = Pt(12)
    doc.save(os.path.join(out, "py-bench.docx"))
    wb = Workbook()
    ws = wb.active
    ws.title = "成绩"
    ws.append(["姓名", "成绩", "", "", "", "合计"])
    for r in range(2, 5002):
        v = r % 97
        ws.append(["学生%d" % r, v, v, v, v, "=SUM(B%d:E%d)" % (r, r)])
    wb.save(os.path.join(out, "py-bench.xlsx"))


def main():
    if sys.argv[1] == "--bench":
        bench(sys.argv[2])
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    word(os.path.join(out, "py-styles.docx"))
    book(os.path.join(out, "py-book.xlsx"))


if __name__ == "__main__":
    main()
