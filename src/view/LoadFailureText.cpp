#include "view/LoadFailureText.h"

#include "geo/GXml.h"
#include "platform/Cp1252.h"

#include <QRegularExpression>

namespace {

struct TTranslation {
    const char* Pattern; // the end of a library message, after any file and place
    const char* Text; // with %1, %2 for the captured parts
};

const TTranslation Translations[] = {
    { "'(.*)' is not a valid integer value \\(attribute (.*)\\)$", "o atributo %2 vale '%1', que não é um número inteiro" },
    { "'(.*)' is not a valid floating point value \\(attribute (.*)\\)$", "o atributo %2 vale '%1', que não é um número" },
    { "'(.*)' is not a valid integer value$", "'%1' não é um número inteiro" },
    { "Class  not found$", "o atributo Class está vazio ou falta: não diz de que classe é o objeto" },
    { "Class (.*) not found$", "a classe %1 não existe" },
    { "Invalid SHP file $", "não é um arquivo SHP (o código no início do arquivo não é 9994)" },
    { "Invalid SHP file version $", "não é um arquivo SHP que o programa lê (a versão não é 1000)" },
    { "Unsupported DBase III version in Stream$", "a tabela .dbf não é dBASE III (a versão no primeiro byte é outra)" },
};

} // namespace

QString InPortuguese(std::string_view libraryMessage)
{
    const QString message = fromCp1252(libraryMessage);
    for (const TTranslation& t : Translations) {
        const QRegularExpressionMatch match
            = QRegularExpression(QString::fromUtf8(t.Pattern), QRegularExpression::DotMatchesEverythingOption).match(message);
        if (!match.hasMatch())
            continue;
        // One pass over the text: a captured part holding "%2" stays as it is.
        const QString text = QString::fromUtf8(t.Text);
        const QString place = message.left(match.capturedStart());
        switch (match.lastCapturedIndex()) {
        case 0:
            return place + text;
        case 1:
            return place + text.arg(match.captured(1));
        default:
            return place + text.arg(match.captured(1), match.captured(2));
        }
    }
    return message;
}

QString LayerFileOf(const TGXML_Element& layer)
{
    const TGXML_Element* objects = layer.ChildElement("Objects");
    const std::string file = objects ? objects->StringAttr("Filename") : std::string();
    return fromCp1252(file.empty() ? layer.StringAttr("Name") : file);
}

QString LayerLoadFailure(const QString& document, const TGXML_Element& layer, int position, const std::string& reason)
{
    return QStringLiteral("documento de ambiente %1, layer %2 (%3): %4")
        .arg(document)
        .arg(position + 1)
        .arg(LayerFileOf(layer),
            reason.empty() ? QStringLiteral("o arquivo não foi encontrado ou não pôde ser lido") : InPortuguese(reason));
}
