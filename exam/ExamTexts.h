#pragma once
// Box texts the pieces of the exam window share.

#include <QString>

namespace ExamTexts {
inline const QString InfoTitle = QStringLiteral("提示信息");
inline const QString StoreFailed = QStringLiteral("答案保存失败，请检查网络连接！");
} // namespace ExamTexts
