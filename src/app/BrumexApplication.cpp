/*
 * Sets up the application object and catches failures during event delivery. The constructor first
 * sets the identity, then loads Qt's Portuguese texts. notify wraps each event delivery and passes
 * any escaping exception to ReportFailure. ReportFailure uses the installed reporter if there is
 * one, otherwise a message box.
 */
#include "app/BrumexApplication.h"

#include "view/LoadFailureText.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <cstdio>
#include <exception>

TBrumexApplication::TBrumexApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    SetIdentity();
    InstallPortugueseTexts();
}

void TBrumexApplication::InstallPortugueseTexts()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // m_qtTexts is a member because installTranslator keeps only a pointer to it. It must live as
    // long as the application.
    if (!m_qtTexts.load(QStringLiteral("qtbase_pt_BR"), folder)) {
        std::fprintf(stderr,
            "Brumex: as traduções do Qt para o português (qtbase_pt_BR.qm em %s) não foram encontradas; "
            "os botões e diálogos padrão aparecerão em inglês. Instale o pacote qt6-translations-l10n.\n",
            qUtf8Printable(folder));
        return;
    }
    installTranslator(&m_qtTexts);
}

void TBrumexApplication::SetIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Morvenko"));
    QCoreApplication::setApplicationName(QStringLiteral("Brumex"));
}

bool TBrumexApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportFailure(FailureText(e.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("Erro inesperado."));
    }
    // Reached only after a failure was reported. The event counts as unhandled and the loop moves
    // on.
    return false;
}

void TBrumexApplication::SetFailureReporter(TFailureReporter reporter)
{
    m_reporter = std::move(reporter);
}

void TBrumexApplication::ReportFailure(const QString& message)
{
    // The reporter path skips the m_reporting guard, so a test reporter sees every failure.
    if (m_reporter) {
        m_reporter(message);
        return;
    }
    // The message box runs its own event loop; a second failure while it is
    // open must not stack another box on top of it.
    if (m_reporting)
        return;
    m_reporting = true;
    QMessageBox::critical(activeWindow(), applicationName(), message);
    m_reporting = false;
}
