#pragma once
// Showing a child window modally. Tests drive the window through
// TestHooks::ModalWindow instead of its event loop.

class QDialog;

int ShowModal(QDialog* dialog);
