#!/usr/bin/env python3
"""Writes wechat.xlsx, a made-up WeChat Pay bill as the app exports it today: a workbook whose
first sheet holds the export information, the header and the rows. Texts are shared strings
except one inline string; one time is a spreadsheet day number and one amount a plain number,
as a spreadsheet program leaves them after an edit. Run it from this folder."""
import zipfile
from xml.sax.saxutils import escape

rows = [
    ["微信支付账单明细"],
    ["微信昵称：[小张]"],
    ["起始时间：[2026-03-01 00:00:00] 终止时间：[2026-03-31 23:59:59]"],
    ["导出时间：[2026-04-01 10:00:00]"],
    [],
    ["共4笔记录"],
    ["----------------------微信支付账单明细列表--------------------"],
    ["交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "支付方式", "当前状态", "交易单号", "商户单号", "备注"],
    ["2026-03-29 08:15:00", "商户消费", "楼下便利店", "早餐", "支出", "¥12.50", "零钱", "支付成功", "4200000001202603290000000001\t", "10000000001\t", "/"],
    [("n", "46107.8125"), "扫二维码付款", "水果摊", "/", "支出", ("n", "33.8"), "招商银行(1234)", "支付成功", "100000000120260327000000002\t", "/", "/"],
    ["2026-03-26 12:00:00", "转账", "小李", "/", "收入", "¥200.00", "/", "已收钱", ("inline", "1000039901202603260000000003"), "/", "/"],
    ["2026-03-24 21:00:00", "零钱提现", "招商银行(1234)", "/", "/", "¥100.00", "零钱", "提现已到账", "4200000002202603240000000004\t", "/", "/"],
    [],
    ["注：本明细仅供个人对账使用"],
]

shared = []
def shared_index(text):
    if text not in shared:
        shared.append(text)
    return shared.index(text)

def column_name(i):
    return chr(ord("A") + i)

sheet_rows = []
for r, row in enumerate(rows, start=1):
    cells = []
    for c, value in enumerate(row):
        ref = f"{column_name(c)}{r}"
        if isinstance(value, tuple) and value[0] == "n":
            cells.append(f'<c r="{ref}"><v>{value[1]}</v></c>')
        elif isinstance(value, tuple):
            cells.append(f'<c r="{ref}" t="inlineStr"><is><t>{escape(value[1])}</t></is></c>')
        else:
            cells.append(f'<c r="{ref}" t="s"><v>{shared_index(value)}</v></c>')
    sheet_rows.append(f'<row r="{r}">{"".join(cells)}</row>')

ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel_ns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
files = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/bill.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rel_ns}><sheets><sheet name="微信支付账单明细" sheetId="1" r:id="rId7"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/bill.xml"/></Relationships>',
    "xl/worksheets/bill.xml": f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>{"".join(sheet_rows)}</sheetData></worksheet>',
    "xl/sharedStrings.xml": f'<?xml version="1.0" encoding="UTF-8"?><sst {ns} count="{len(shared)}" uniqueCount="{len(shared)}">'
    + "".join(f'<si><t xml:space="preserve">{escape(s)}</t></si>' for s in shared) + "</sst>",
}

with zipfile.ZipFile("wechat.xlsx", "w", zipfile.ZIP_DEFLATED) as archive:
    for name, content in files.items():
        info = zipfile.ZipInfo(name, date_time=(2026, 4, 1, 10, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, content)
