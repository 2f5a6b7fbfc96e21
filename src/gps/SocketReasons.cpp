/*
 * Maps the socket errors users meet most often to fixed Portuguese phrases for display.
 */
#include "gps/SocketReasons.h"

QString socketFailureText(QAbstractSocket::SocketError error, const QString& socketErrorText)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("conexão recusada (nenhum serviço nessa porta)");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("endereço não encontrado");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("o servidor fechou a conexão");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("falha na rede");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("a rede não responde");
    default:
        // Any other error falls back to the socket's own text, as passed in by the caller.
        return socketErrorText;
    }
}
