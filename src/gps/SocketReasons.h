// Why a network connection failed or ended, in words for the user: the
// common cases in Portuguese, the rest as the socket says them.
#pragma once

#include <QAbstractSocket>
#include <QString>

QString socketFailureText(QAbstractSocket::SocketError error, const QString& socketErrorText);
