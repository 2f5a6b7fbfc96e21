// Answers for the modal dialogs that tool commands open: the next file
// dialog gets a file name (or is cancelled), the next message box a button.
#pragma once

#include "common/AnswerTimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Runs `act` on the first modal window of type T that opens (also one that
// opens inside a modal window already showing).
template <typename T> void OnNextModal(std::function<void(T&)> act)
{
    QTimer* timer = NewAnswerTimer(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        act(*modal);
    });
}

// Chooses `file` in a file dialog that shows; an empty name cancels. The name
// is typed into the name box, as a user does, and the dialog closed as
// accepted: selecting it and pressing the button can be refused while the
// dialog still reads its folder.
inline void ChooseInFileDialog(QFileDialog& dialog, const QString& file)
{
    if (file.isEmpty()) {
        dialog.reject();
        return;
    }
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
        ADD_FAILURE() << "the file dialog has no name box";
        dialog.reject();
        return;
    }
    name->setText(file);
    QMetaObject::invokeMethod(&dialog, "done", Q_ARG(int, QDialog::Accepted));
}

// When `dialog` next shows, chooses `file` in it; an empty name cancels.
inline void AnswerFileDialog(QFileDialog& dialog, const QString& file)
{
    QTimer* timer = NewAnswerTimer(10);
    // The dialog as context: a dialog gone before it showed ends the answer.
    QObject::connect(timer, &QTimer::timeout, &dialog, [timer, &dialog, file] {
        if (!dialog.isVisible())
            return;
        timer->deleteLater();
        ChooseInFileDialog(dialog, file);
    });
}

// When the next message box shows, presses its button.
inline void AnswerMessageBox(QMessageBox::StandardButton button)
{
    OnNextModal<QMessageBox>([button](QMessageBox& box) { box.button(button)->click(); });
}
