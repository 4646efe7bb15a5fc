#pragma once
// A question's check points, read from T_QUESTION_CHECK through the data module.

#include "officecheck/OfficeCheck.h"

class TDm;

namespace OfficeCheck {

// The points of one question in their order; false with the failure text when
// the statement fails (an empty list is a question without points).
bool LoadPoints(TDm& dm, int questionId, QList<CheckPoint>* points, QString* error);

} // namespace OfficeCheck
