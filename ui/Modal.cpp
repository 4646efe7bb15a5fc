/*
 * Runs a dialog modally, or hands it to the test hook when set.
 */
#include "Modal.h"

#include "TestHooks.h"

#include <QDialog>

int ShowModal(QDialog* dialog)
{
    if (TestHooks::ModalWindow)
        return TestHooks::ModalWindow(dialog);
    return dialog->exec();
}
