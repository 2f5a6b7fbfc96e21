#include "gps/SocketReasons.h"

QString connectionLossReason(QAbstractSocket::SocketError error, const QString& socketErrorText)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("o servidor fechou a conexão");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("falha na rede");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("a rede não responde");
    default:
        return socketErrorText;
    }
}
