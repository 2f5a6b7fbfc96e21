// Why a network connection that was open ended, in words for the user.
#pragma once

#include <QAbstractSocket>
#include <QString>

QString connectionLossReason(QAbstractSocket::SocketError error, const QString& socketErrorText);
