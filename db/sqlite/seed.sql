-- Demo question bank of the embedded engine (seed version 1).
-- mkbank fills in the file server's base URL and the banner pictures.

INSERT INTO T_SYS_PARAM (F_SPARAM_ID, F_SPARAM_FLAG, F_SPARAM_VALUE) VALUES (1, 0, 'file:///FileServer');
INSERT INTO T_SYS_PARAM (F_SPARAM_ID, F_SPARAM_FLAG, F_SPARAM_VALUE) VALUES (2, 0, '砚桥题库演示题库 V1');

-- Demo account: 13800138000 / 123456
INSERT INTO T_USER (F_USER_ID, F_USER_NAME, F_PASSWORD, F_TEL_NO) VALUES (1, '13800138000', '123456', '13800138000');

INSERT INTO T_DICT_LEVEL (F_LEVEL_ID, F_LEVEL_NAME, F_OPEN_FLAG) VALUES
 (1, '一级', 1), (2, '二级', 1), (3, '三级', 0);

INSERT INTO T_DICT_SUBJECT (F_SUBJECT_ID, F_SUBJECT_NAME, F_LEVEL_ID, F_OPEN_FLAG) VALUES
 (101, '计算机基础及MS Office应用', 1, 1),
 (102, '计算机基础及WPS Office应用', 1, 1),
 (103, '网络安全素质教育', 1, 0),
 (201, 'MS Office高级应用与设计', 2, 1),
 (202, 'Python语言程序设计', 2, 1),
 (301, '网络技术', 3, 1);

INSERT INTO T_PAPER (F_PAPER_ID, F_SUBJECT_ID, F_PAPER_TYPE_ID, F_PAPER_INDEX, F_PAPER_NAME, F_PAPER_SCORE, F_PASS_SCORE, F_EXAM_TIME) VALUES
 (1, 101, 1, 1, '专题一：计算机基础知识', 24, 14, 30),
 (2, 101, 1, 2, '专题二：Office 操作', 70, 42, 45),
 (3, 101, 2, 1, '一级 MS Office 模拟卷（一）', 56, 34, 90),
 (4, 102, 1, 1, '专题一：WPS 文字与表格', 12, 7, 30),
 (5, 102, 2, 1, '一级 WPS Office 模拟卷（一）', 32, 19, 90),
 (6, 201, 1, 2, '专题二：Excel 函数与图表', 30, 18, 30),
 (7, 201, 1, 1, '专题一：Word 长文档排版', 26, 16, 30),
 (8, 201, 2, 1, '二级 MS Office 模拟卷（一）', 50, 30, 120),
 (9, 202, 1, 1, '专题一：Python 基本语法', 8, 5, 30),
 (10, 202, 1, 2, '专题二：组合数据类型', 10, 6, 30),
 (11, 202, 2, 1, '二级 Python 模拟卷（一）', 18, 11, 120),
 (12, 101, 1, 3, '专题三：网络与信息安全', 12, 7, 20);

-- Question types: 1 single choice, 2 multiple choice, 3 judgement, 4 Office operation.
INSERT INTO T_QUESTION (F_QUESTION_ID, F_QUESTION_TYPE_ID, F_QUESTION_TITLE, F_SCORE, F_QUESTION_TIMG, F_OPTION, F_OPTION_IMG, F_ANSWER, F_PARSE_INFO, F_PARASE_MP4, F_PARSE_IMG) VALUES
 (1001, 1, '世界上第一台电子数字计算机 ENIAC 诞生于哪一年？', 2, '', '1943年|1946年|1949年|1951年', '', 'B', 'ENIAC 于 1946 年在美国宾夕法尼亚大学诞生，是公认的第一台电子数字计算机。', 'video/intro.mp4', ''),
 (1002, 1, '如图所示，计算机硬件系统由五大部件组成，其中负责执行算术运算和逻辑运算的部件是：', 2, 'img/cpu.jpg', '运算器|控制器|存储器|输入设备', '', 'A', '运算器（ALU）完成算术运算和逻辑运算；控制器负责指挥协调各部件工作。', '', 'parse/binary.jpg'),
 (1003, 1, '十进制数 13 转换成二进制数是：', 2, '', '1011|1101|1110|1001', '', 'B', '除 2 取余、逆序排列：13 = 8 + 4 + 1，即 1101。', '', 'parse/binary.jpg'),
 (1004, 1, '在计算机中，1 KB 等于多少字节？', 2, '', '1000|1024|512|2048', '', 'B', '1 KB = 2 的 10 次方字节 = 1024 字节。', '', ''),
 (1005, 1, '下列设备中，属于输出设备的是：', 2, '', '键盘|鼠标|扫描仪|打印机', '', 'D', '打印机把计算机处理的结果输出到纸上，属于输出设备；其余为输入设备。', '', ''),
 (1006, 1, '下列软件中，属于系统软件的是：', 2, '', 'Windows 10|Word 2016|WPS 表格|Photoshop', '', 'A', '操作系统是最基本的系统软件，其余均为应用软件。', '', ''),
 (1007, 1, '下面哪个图标是电子表格软件 Excel 的图标？', 2, '', 'A 图标|B 图标|C 图标', 'img/word.png|img/excel.png|img/ppt.png', 'B', 'W 代表 Word，X 代表 Excel，P 代表 PowerPoint。', '', ''),
 (1008, 1, 'CPU 能够直接访问的存储器是：', 2, '', '硬盘|U 盘|内存|光盘', '', 'C', 'CPU 只能直接访问内存（主存储器），外存中的数据必须先调入内存。', '', ''),
 (1009, 1, '在 Excel 中，公式 =SUM(A1:A3) 的作用是：', 2, '', '求 A1 到 A3 的平均值|求 A1 到 A3 的和|统计 A1 到 A3 的个数|求 A1 与 A3 的和', '', 'B', 'SUM 函数对参数区域求和；A1:A3 表示 A1、A2、A3 三个单元格。', '', 'parse/formula.png'),
 (1010, 1, '在 Word 中，快捷键 Ctrl+Z 的作用是：', 2, 'img/keys.jpg', '复制|粘贴|撤销|重复', '', 'C', 'Ctrl+Z 撤销上一步操作，Ctrl+Y 恢复。', '', ''),
 (1011, 2, '下列属于计算机病毒特征的有（多选）：', 4, '', '传染性|潜伏性|破坏性|免疫性', '', 'A|B|C', '计算机病毒具有传染性、潜伏性、破坏性、隐蔽性等特征，不具有免疫性。', '', ''),
 (1012, 2, '下列文件扩展名中，属于图像文件的有（多选）：', 4, '', '.jpg|.png|.docx|.bmp|.xlsx|.gif', '', 'A|B|D|F', '.jpg、.png、.bmp、.gif 都是常见图像格式；.docx 是 Word 文档，.xlsx 是 Excel 工作簿。', '', ''),
 (1013, 2, '下列属于 Office 套件组件的有（多选），图标如下：', 4, '', 'Word|Excel|PowerPoint|Photoshop', 'img/word.png|img/excel.png|img/ppt.png|', 'A|B|C', 'Photoshop 是 Adobe 公司的图像处理软件，不属于 Office。', '', ''),
 (1014, 3, '计算机断电后，内存（RAM）中的数据会全部丢失。', 2, '', '正确|错误', '', 'A', 'RAM 是易失性存储器，断电后信息丢失；ROM 断电后信息不丢失。', '', ''),
 (1015, 3, '在 Windows 中，被删除到回收站的文件不能再恢复。', 2, '', '正确|错误', '', 'B', '回收站中的文件可以还原；清空回收站后才不能直接恢复。', '', ''),
 (1016, 3, '二进制数 1+1 的结果是 10。', 2, '', '正确|错误', '', 'A', '二进制逢二进一，1+1=10。', '', ''),
 (1017, 1, '如图所示的网络拓扑结构属于：', 2, 'img/network.png', '总线型|星型|环型|网状型', '', 'B', '所有结点都连接到中心交换机上，是星型拓扑。', '', ''),
 (1018, 1, 'IP 地址 192.168.1.1 属于哪一类地址？', 2, '', 'A 类|B 类|C 类|D 类', '', 'C', '第一个字节在 192～223 之间的是 C 类地址，192.168 开头的地址常用作私有地址。', '', ''),
 (1019, 1, '在 Excel 中，表示“逻辑或”的函数是：', 2, '', 'AND|OR|NOT|IF', '', 'B', 'OR 函数任一参数为真即返回 TRUE。', '', ''),
 (1020, 1, '在 Python 中，表示管道符号 | 的按位或运算，下列哪个表达式的值为 7？', 2, '', '5 #&# 2|5 & 2|5 ^ 7|5 and 2', '', 'A', '按位或：5 的二进制 101 与 2 的二进制 010 按位或得 111，即 7。选项 A 中的“|”是按位或运算符。', '', ''),
 (1021, 1, '下列 Python 代码 print(len("砚桥题库")) 的输出是：', 2, '', '2|4|8|12', '', 'B', 'Python 3 的字符串以字符计长度，4 个汉字长度为 4。', '', ''),
 (1022, 1, 'Python 中用于定义函数的关键字是：', 2, '', 'function|def|func|lambda', '', 'B', 'def 定义普通函数，lambda 定义匿名函数。', '', ''),
 (1023, 1, '执行 x = [1, 2, 3]; x.append(4) 后，len(x) 的值是：', 2, '', '3|4|5|报错', '', 'B', 'append 在列表末尾追加一个元素。', '', ''),
 (1024, 1, 'Python 中字典的键不能是下列哪种类型？', 2, '', '整数|字符串|元组|列表', '', 'D', '字典的键必须是可哈希的，列表是可变类型，不可哈希。', '', ''),
 (1025, 2, '下列属于 Python 组合数据类型的有（多选）：', 4, '', 'list|tuple|dict|int|set|float', '', 'A|B|C|E', '列表、元组、字典、集合是组合数据类型；int 与 float 是数值类型。', '', ''),
 (1026, 3, 'Python 中元组创建后可以修改其中的元素。', 2, '', '正确|错误', '', 'B', '元组是不可变序列，创建后不能修改其元素。', '', ''),
 (1027, 3, 'Python 语言的缩进是语法的一部分。', 2, '', '正确|错误', '', 'A', 'Python 用缩进表示代码块，缩进错误会导致语法错误。', '', ''),
 (1028, 1, '在 Word 中，要为长文档自动生成目录，应首先：', 2, '', '手动输入目录|为各级标题应用标题样式|插入分页符|设置页眉', '', 'B', '自动目录依据标题样式（大纲级别）生成。', '', ''),
 (1029, 1, '在 Word 中，要使文档的奇偶页页眉不同，应在哪里设置？', 2, '', '字体对话框|段落对话框|页面设置的“版式”选项卡|插入选项卡', '', 'C', '在“页面设置—版式”中勾选“奇偶页不同”。', '', ''),
 (1030, 1, '如图所示的图表类型是：', 2, 'img/chart.png', '折线图|柱形图|饼图|散点图', '', 'B', '用竖直矩形条的高度表示数值大小的是柱形图。', '', ''),
 (1031, 1, '在 Excel 中，VLOOKUP 函数的第四个参数为 FALSE 表示：', 2, '', '近似匹配|精确匹配|从右向左查找|忽略大小写', '', 'B', 'FALSE 或 0 表示精确匹配，TRUE 或省略表示近似匹配。', '', 'parse/formula.png'),
 (1032, 1, '在 Excel 中，单元格引用 $A$1 属于：', 2, '', '相对引用|绝对引用|混合引用|三维引用', '', 'B', '行号和列标前都加 $ 的是绝对引用。', '', ''),
 (1033, 2, '下列关于 WPS 文字的说法，正确的有（多选）：', 4, '', '可以打开 .docx 文件|可以输出为 PDF|不能插入表格|可以进行邮件合并', '', 'A|B|D', 'WPS 文字兼容 .docx，支持输出 PDF、插入表格和邮件合并。', '', ''),
 (1034, 3, 'WPS 表格中的公式必须以等号“=”开头。', 2, '', '正确|错误', '', 'A', '公式以等号开头，否则会被当作普通文本。', '', ''),
 (1035, 1, '在 WPS 演示中，放映幻灯片的快捷键是：', 2, '', 'F1|F5|F7|F12', '', 'B', 'F5 从头开始放映，Shift+F5 从当前页开始放映。', '', ''),
 (1036, 1, '下列密码中，安全性最高的是：', 2, '', '123456|password|zhangsan1990|Yq#2026!bridge', '', 'D', '包含大小写字母、数字和符号且长度较长的密码安全性最高。', '', ''),
 (1037, 3, '收到陌生人发来的中奖链接，应立即点击领取。', 2, '', '正确|错误', '', 'B', '陌生链接可能是钓鱼网站，应谨慎对待，不要轻易点击。', '', ''),
 (1038, 1, '下列关于防火墙的说法，正确的是：', 2, '', '能防止所有病毒|能隔离内网与外网并控制访问|能代替杀毒软件|会加快上网速度', '', 'B', '防火墙依据规则控制网络访问，不能替代杀毒软件。', '', ''),
 (1039, 2, '下列做法中，有助于保护个人信息安全的有（多选）：', 4, '', '定期更新系统补丁|在公共电脑上保存密码|开启双重验证|不随意连接公共 Wi-Fi 进行支付', '', 'A|C|D', '在公共电脑保存密码容易泄露信息。', '', ''),
 (1040, 1, 'HTTP 协议默认使用的端口号是：', 2, '', '21|25|80|443', '', 'C', 'HTTP 默认 80 端口，HTTPS 默认 443 端口。', '', ''),
 (1041, 1, '下列存储容量单位中，最大的是：', 2, '', 'KB|MB|GB|TB', '', 'D', 'TB > GB > MB > KB，相邻单位之间相差 1024 倍。', '', ''),
 (1042, 1, 'ASCII 码中，字符“A”的十进制编码是：', 2, '', '48|65|97|128', '', 'B', '“0”为 48，“A”为 65，“a”为 97。', '', '');

INSERT INTO T_QUESTION (F_QUESTION_ID, F_QUESTION_TYPE_ID, F_QUESTION_TITLE, F_SCORE, F_QUESTION_FILE, F_QUESTION_HTML, F_ANSWER, F_PARSE_INFO, F_PARASE_MP4, F_PARSE_IMG) VALUES
 (2001, 4, 'Word 操作题：计算机发展简史排版', 20, 'office/word01/计算机发展简史.docx', 'office/word01/task.html', 'office/word01/answer/计算机发展简史.docx', '按任务页要求设置标题、正文字体和段落格式，完成后保存文档。', 'video/intro.mp4', 'office/word01/sample.png'),
 (2002, 4, 'Excel 操作题：季度销售统计', 20, 'office/excel01/销售统计.xlsx', 'office/excel01/task.html', 'office/excel01/answer/销售统计.xlsx', '用 SUM 求合计、AVERAGE 求平均值，并插入柱形图。', '', 'parse/formula.png'),
 (2003, 4, 'PowerPoint 操作题：信息技术基础演示文稿', 20, 'office/ppt01/信息技术基础.pptx', 'office/ppt01/task.html', 'office/ppt01/answer/信息技术基础.pptx', '在“开始”选项卡设置标题字体字号，在“切换”选项卡为第 2 张幻灯片选择“推进”。', '', '');

-- What the client checks in the candidate's files; each task page lists the same.
INSERT INTO T_QUESTION_CHECK (F_QUESTION_ID, F_CHECK_ORDER, F_FILE_NAME, F_CHECK_KIND, F_CHECK_TARGET, F_EXPECTED, F_POINTS, F_CAPTION) VALUES
 (2001, 1, 'office/word01/计算机发展简史.docx', 'word.font.eastasia', '计算机发展简史', '黑体', 2, '标题段落：字体'),
 (2001, 2, 'office/word01/计算机发展简史.docx', 'word.font.size', '计算机发展简史', '二号', 2, '标题段落：字号'),
 (2001, 3, 'office/word01/计算机发展简史.docx', 'word.font.bold', '计算机发展简史', '加粗', 2, '标题段落：加粗'),
 (2001, 4, 'office/word01/计算机发展简史.docx', 'word.align', '计算机发展简史', '居中', 2, '标题段落：对齐方式'),
 (2001, 5, 'office/word01/计算机发展简史.docx', 'word.font.eastasia', '1946年|第一代计算机|今天，计算机', '宋体', 2, '正文各段：字体'),
 (2001, 6, 'office/word01/计算机发展简史.docx', 'word.font.size', '1946年|第一代计算机|今天，计算机', '小四', 2, '正文各段：字号'),
 (2001, 7, 'office/word01/计算机发展简史.docx', 'word.indent.firstline', '1946年|第一代计算机|今天，计算机', '2字符', 2, '正文各段：首行缩进'),
 (2001, 8, 'office/word01/计算机发展简史.docx', 'word.linespacing', '1946年|第一代计算机|今天，计算机', '1.5倍行距', 2, '正文各段：行距'),
 (2001, 9, 'office/word01/计算机发展简史.docx', 'word.shading', '1946年', '浅蓝', 1, '“1946年”段：底纹'),
 (2001, 10, 'office/word01/计算机发展简史.docx', 'word.page.size', '', 'A4', 1, '页面：纸张大小'),
 (2001, 11, 'office/word01/计算机发展简史.docx', 'word.margin.top', '', '2.5厘米', 1, '页面：上边距'),
 (2001, 12, 'office/word01/计算机发展简史.docx', 'word.margin.bottom', '', '2.5厘米', 1, '页面：下边距'),
 (2002, 1, 'office/excel01/销售统计.xlsx', 'excel.formula', 'B6', 'SUM(B2:B5)', 5, 'B6：合计公式'),
 (2002, 2, 'office/excel01/销售统计.xlsx', 'excel.formula', 'B7', 'AVERAGE(B2:B5)', 5, 'B7：平均值公式'),
 (2002, 3, 'office/excel01/销售统计.xlsx', 'excel.chart.type', '', '柱形图', 4, '图表：类型'),
 (2002, 4, 'office/excel01/销售统计.xlsx', 'excel.chart.title', '', '季度销售额', 3, '图表：标题'),
 (2002, 5, 'office/excel01/销售统计.xlsx', 'excel.chart.range', '', 'A1:B5', 3, '图表：数据区域'),
 (2003, 1, 'office/ppt01/信息技术基础.pptx', 'ppt.count', '', '2', 2, '演示文稿：幻灯片张数'),
 (2003, 2, 'office/ppt01/信息技术基础.pptx', 'ppt.title.font', '1', '黑体', 4, '第1张幻灯片标题：字体'),
 (2003, 3, 'office/ppt01/信息技术基础.pptx', 'ppt.title.size', '1', '40', 4, '第1张幻灯片标题：字号'),
 (2003, 4, 'office/ppt01/信息技术基础.pptx', 'ppt.transition', '2', '推进', 6, '第2张幻灯片：切换效果'),
 (2003, 5, 'office/ppt01/信息技术基础.pptx', 'ppt.title.text', '2', '计算机的组成', 4, '第2张幻灯片：标题');

INSERT INTO T_PAPER_QUESTION (F_PAPER_ID, F_QUESTION_ID, F_QUESTION_INDEX) VALUES
 (1, 1001, 1), (1, 1002, 2), (1, 1003, 3), (1, 1004, 4), (1, 1005, 5), (1, 1011, 6), (1, 1012, 7), (1, 1014, 8), (1, 1016, 9), (1, 1042, 10),
 (2, 1007, 1), (2, 1009, 2), (2, 1010, 3), (2, 1013, 4), (2, 2001, 5), (2, 2002, 6), (2, 2003, 7),
 (3, 1001, 1), (3, 1006, 2), (3, 1008, 3), (3, 1015, 4), (3, 1017, 5), (3, 1018, 6), (3, 1030, 7), (3, 1041, 8), (3, 2001, 9), (3, 2002, 10),
 (4, 1033, 1), (4, 1034, 2), (4, 1035, 3), (4, 1009, 4), (4, 1010, 5),
 (5, 1003, 1), (5, 1004, 2), (5, 1033, 3), (5, 1034, 4), (5, 1035, 5), (5, 2001, 6),
 (6, 1009, 1), (6, 1019, 2), (6, 1030, 3), (6, 1031, 4), (6, 1032, 5), (6, 2002, 6),
 (7, 1028, 1), (7, 1029, 2), (7, 1010, 3), (7, 2001, 4),
 (8, 1028, 1), (8, 1029, 2), (8, 1031, 3), (8, 1032, 4), (8, 1019, 5), (8, 2001, 6), (8, 2002, 7),
 (9, 1020, 1), (9, 1021, 2), (9, 1022, 3), (9, 1027, 4),
 (10, 1023, 1), (10, 1024, 2), (10, 1025, 3), (10, 1026, 4),
 (11, 1020, 1), (11, 1021, 2), (11, 1022, 3), (11, 1023, 4), (11, 1024, 5), (11, 1025, 6), (11, 1026, 7), (11, 1027, 8),
 (12, 1036, 1), (12, 1037, 2), (12, 1038, 3), (12, 1039, 4), (12, 1040, 5);

INSERT INTO T_DICT_CORRECT (F_CORRECT_ID, F_CORRECT_NAME) VALUES
 (1, '题目有误'), (2, '答案有误'), (3, '解析有误'), (4, '图片不清晰'), (5, '选项有误'), (6, '其他问题');

-- Banner pictures: F_IMG_DATA is filled from banner{F_IMG_INDEX}.jpg by mkbank.
INSERT INTO T_ROLL_IMG (F_IMG_INDEX, F_IMG_DATA, F_INFO_URL) VALUES
 (20, NULL, 'https://example.invalid/office'),
 (10, NULL, 'https://example.invalid/exam'),
 (30, NULL, 'https://example.invalid/video');

-- Course videos of the subjects (files below FileServer/course).
INSERT INTO T_VIDEO_COURSE (F_SUBJECT_ID, F_VIDEO_INDEX, F_VIDEO_NAME, F_VIDEO_FILE, F_VIDEO_MINUTES) VALUES
 (101, 1, 'Word 文档排版入门', 'course/word.mp4', 1),
 (101, 2, 'Excel 公式与函数入门', 'course/excel.mp4', 1),
 (101, 3, 'PowerPoint 演示文稿入门', 'course/ppt.mp4', 1),
 (201, 1, 'Word 长文档排版', 'course/word.mp4', 1),
 (201, 2, 'Excel 函数与图表', 'course/excel.mp4', 1);
