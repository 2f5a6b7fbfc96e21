/*
 * Turns failure messages into Portuguese text for the user. A library message is decoded from
 * Windows-1252. Translated then looks for the shortest tail after ": " that a Translations pattern
 * matches in full. Filled rewrites that tail, putting the captured parts (passed through Word)
 * into the Portuguese text. PlaceInPortuguese replaces the English place words in the head, which
 * names the file and place. A message that no pattern matches keeps its wording, with only its
 * place words translated.
 */
#include "view/LoadFailureText.h"

#include "geo/GXml.h"
#include "platform/Cp1252.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <utility>

namespace {

// One rewrite rule: a regular expression and the Portuguese text that replaces what it matched,
// both UTF-8 literals turned into QString at each use.
struct TTranslation {
    const char* Pattern; // the end of a library message, after any file and place
    const char* Text; // with %1, %2 for the captured parts
};

// Tried in array order, and the first full match wins, so a specific entry must precede a general
// one that also matches it: "Class  not found" (empty name) comes before "Class (.*) not found",
// and "content length -8 is negative" meets its own entry before the catch-all "(.*) (-?\d+) is
// negative".
const TTranslation Translations[] = {
    // Values of environment documents and of the number helpers.
    { "'(.*)' is not a valid integer value \\(attribute (.*)\\)$",
        "o atributo %2 vale '%1', que não é um número inteiro" },
    { "'(.*)' is not a valid floating point value \\(attribute (.*)\\)$",
        "o atributo %2 vale '%1', que não é um número" },
    { "'(.*)' is not a valid integer value \\((.*)\\)$", "'%1' não é um número inteiro (%2)" },
    { "'(.*)' is not a valid integer value$", "'%1' não é um número inteiro" },
    { "StrToExtended: Conversion failed for (.*)$", "'%1' não é um número" },
    { "StrToUnits: Unknown Unit (.*)$", "a unidade '%1' não existe" },
    { "'(.*)' is not a valid colour$", "'%1' não é uma cor" },
    { "Class  not found$", "o atributo Class está vazio ou falta: não diz de que classe é o objeto" },
    { "Class (.*) not found$", "a classe %1 não existe" },
    { "Class (.*) does not inherit from TProjectionModel$", "a classe %1 não é uma projeção" },
    { "Class (.*) is not a file reader$", "a classe %1 não lê arquivos de mapa" },
    { "Layer (.*) not found$", "o layer %1 não foi encontrado" },
    // Files.
    { "Unable to open file (.*)$", "não foi possível abrir o arquivo %1" },
    { "Unable to map view of file$", "não foi possível ler o arquivo" },
    { "Cannot open (.*)$", "não foi possível abrir o arquivo %1" },
    { "Cannot read the picture (.*): (.*)$", "não foi possível ler a figura %1: %2" },
    { "Cannot read (.*)$", "não foi possível ler o arquivo %1" },
    { "Cannot write (.*): (.*)$", "não foi possível gravar o arquivo %1: %2" },
    { "Bitmap file too large: (.*)$", "a figura %1 é grande demais" },
    { "Globe texture must be a 256 color RGB encoded bitmap$",
        "a imagem precisa ser um bitmap de 256 cores (8 bits por pixel)" },
    { "Invalid (section|key) name \"(.*)\"$", "o nome \"%2\" não serve de %1 de um arquivo .ini" },
    { "A value of section \"(.*)\", key \"(.*)\" holds a line break or a zero byte$",
        "o valor da chave \"%2\" da seção \"%1\" tem uma quebra de linha ou um byte zero" },
    { "the file is too large for a (shapefile|layer file|MIF table)$",
        "o arquivo é grande demais para ser lido" },
    { "object (\\d+) has no record$", "o objeto %1 não tem registro no arquivo" },
    { "truncated: .*$", "o arquivo acaba antes do que ele mesmo anuncia: está cortado ou danificado" },
    { "(.*) is negative \\((-?\\d+)\\)$", "o arquivo está danificado: um número de itens é negativo (%2)" },
    { "(.*) (-?\\d+) needs (\\d+) bytes, only (\\d+) left$",
        "o arquivo anuncia %2 itens, mas acaba antes deles" },
    { "position (\\d+) lies beyond the end \\((\\d+)\\)$",
        "o arquivo aponta para a posição %1, além do seu fim (%2)" },
    { "the index does not match the object count$", "o índice não corresponde ao número de objetos" },
    { "an index entry lies outside the MIF or MID file$", "o índice aponta para fora do arquivo MIF ou MID" },
    // Shapefiles and dBASE tables.
    { "Invalid SHP file $", "não é um arquivo SHP (o código no início do arquivo não é 9994)" },
    { "Invalid SHP file version $", "não é um arquivo SHP que o programa lê (a versão não é 1000)" },
    { "unknown shape type (-?\\d+)$", "o tipo de forma %1 não existe num shapefile" },
    { "point (\\d+) has a coordinate that is not a finite number$",
        "o ponto %1 tem uma coordenada que não é um número" },
    { "part (\\d+) starts at point (-?\\d+), .*$",
        "a parte %1 começa no ponto %2, que não existe ou vem antes da parte anterior" },
    { "content length (-?\\d+) is negative$", "o tamanho do registro (%1) é negativo" },
    { "negative record (number|offset or content length).*$", "o índice .shx está danificado" },
    { "the index ends with a partial entry of (\\d+) bytes$", "o índice .shx acaba no meio de uma entrada" },
    { "LongXDivisor (.*) and LatYDivisor (.*) give no finite coordinate$",
        "os divisores de longitude (%1) e latitude (%2) não dão coordenadas" },
    { "Unsupported DBase III version in Stream$",
        "a tabela .dbf não é dBASE III (a versão no primeiro byte é outra)" },
    { "record count (-?\\d+) is negative$", "a tabela .dbf diz ter %1 registros" },
    { "header size (\\d+) is smaller than .*$", "o cabeçalho da tabela .dbf é curto demais (%1 bytes)" },
    { "header size (\\d+) lies beyond the end of the file.*$",
        "o cabeçalho da tabela .dbf passa do fim do arquivo (%1 bytes)" },
    { "record size 0 cannot hold the deletion flag$", "a tabela .dbf diz ter registros de tamanho 0" },
    { "field (.*) ends at byte (\\d+), beyond the record size (\\d+)$",
        "a coluna %1 acaba no byte %2, além do tamanho do registro (%3)" },
    { "record (\\d+) lies beyond .*$", "o registro %1 da tabela .dbf não existe" },
    // Layer files and their metadata files.
    { "Invalid File Version (.*) in (.*)$",
        "%2: a versão %1 não é de um arquivo de layer que o programa lê" },
    { "negative group count (-?\\d+)$", "o arquivo diz ter %1 grupos de objetos" },
    { "class (.*) is neither a presenter nor an object class$",
        "a classe %1 não é de traçador nem de objeto" },
    { "class (.*) is not an object class$", "a classe %1 não é de objeto" },
    { "too many object classes$", "o arquivo tem classes de objeto demais" },
    { "not a metadata file$", "não é um arquivo de metadados (.md)" },
    { "a class is listed twice$", "uma classe aparece duas vezes na lista" },
    { "class number (-?\\d+) out of range$", "a classe número %1 não está na lista" },
    { "position (-?\\d+) lies outside the layer file$", "a posição %1 fica fora do arquivo de layer" },
    { "(.*) (-?\\d+) is out of range$", "o valor %2 está fora do intervalo permitido" },
    // MIF and MID files.
    { "MIF Import only supports Lat/Long tables\\.$",
        "a tabela MIF não está em longitude e latitude (CoordSys Earth); só essas tabelas podem ser lidas" },
    { "(Region|Pline|Collection) announces (-?\\d+) (polygons|sections|parts), found (\\d+)$",
        "%1 anuncia %2 %3, mas tem %4" },
    { "(.*) announces (-?\\d+) points, found (\\d+)$", "%1 anuncia %2 pontos, mas tem %3" },
    { "Pline without its point count$", "Pline sem o número de pontos" },
    { "'(.*)' is not a part of a collection$", "'%1' não pode fazer parte de uma Collection" },
    { "no object at position (\\d+)$", "não há objeto na posição %1" },
    { "'(.*)' is not an object this reader reads$", "'%1' não é um tipo de objeto que o programa lê" },
    { "Text without its text$", "Text sem o seu texto" },
    { "Text without its box$", "Text sem a sua caixa" },
    { "(.*) clause without (.*)$", "a cláusula %1 está incompleta" },
    { "(.*) (-?\\d+) is negative$", "%1 é negativo (%2)" },
    // GPX documents, as Qt's XML reader finds them wrong.
    { "Premature end of document\\.$", "o documento acaba antes da hora" },
    { "Opening and ending tag mismatch\\.$", "uma marca de fim não corresponde à marca de início" },
    { "Start tag expected\\.$", "falta a marca de início" },
    { "not a GPX document$", "não é um documento GPX" },
    { "a point without a valid (.*)$", "um ponto sem %1 válido" },
};

// The English words of the places the readers name, in Portuguese.
const TTranslation Places[] = {
    { " \\(offset (\\d+)\\): ", ", posição %1: " },
    { ", line (\\d+): ", ", linha %1: " },
    { ", file header, ", ", cabeçalho do arquivo, " },
    { ", record header, ", ", cabeçalho do registro, " },
    { ", index, ", ", índice, " },
    { ", header, ", ", cabeçalho, " },
    { ", dBASE header, ", ", cabeçalho dBASE, " },
    { ", object group after object (\\d+), ", ", grupo de objetos após o objeto %1, " },
    { ", object (\\d+), ", ", objeto %1, " },
};

// Words of the readers' messages that a translation puts in its text.
const std::pair<const char*, const char*> Words[] = {
    { "the point count", "o número de pontos" },
    { "the polygon count", "o número de polígonos" },
    { "the section count", "o número de seções" },
    { "the part count", "o número de partes" },
    { "the version", "a versão" },
    { "polygons", "polígonos" },
    { "sections", "seções" },
    { "parts", "partes" },
    { "section", "seção" },
    { "key", "chave" },
};

// Translates a captured part only when it equals a Words entry exactly, so file names and numbers
// pass through; for Invalid section name "x", %1 captures "section" and becomes "seção".
QString Word(const QString& captured)
{
    for (const auto& [english, portuguese] : Words)
        if (captured == QLatin1String(english))
            return QString::fromUtf8(portuguese);
    return captured;
}

// The text with %1, %2 ... replaced by the captured parts in one pass: a
// part holding "%2" stays as it is.
QString Filled(const QString& text, const QRegularExpressionMatch& match)
{
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the one character after % is read, so %1 to %9 are the only placeholders; n is -1
        // when % is the last character.
        const int n = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        // A % followed by no digit, or by a number above the pattern's capture count, is copied as
        // it stands: with one capture, "%2" stays "%2".
        if (text[i] == QLatin1Char('%') && n >= 1 && n <= match.lastCapturedIndex()) {
            filled += Word(match.captured(n));
            // Skips the digit just used.
            ++i;
        } else
            filled += text[i];
    }
    return filled;
}

QString PlaceInPortuguese(QString place)
{
    // Each place pattern replaces all its occurrences by searching again from the start after
    // every replacement, until it matches nowhere; " (offset 120): " becomes ", posição 120: ".
    for (const TTranslation& t : Places) {
        // Unlike those in Translated, these patterns are not anchored, so they match anywhere in
        // the text.
        const QRegularExpression english(QString::fromUtf8(t.Pattern));
        QRegularExpressionMatch match;
        while ((match = english.match(place)).hasMatch())
            place.replace(
                match.capturedStart(), match.capturedLength(), Filled(QString::fromUtf8(t.Text), match));
    }
    return place;
}

QString Translated(const QString& message)
{
    // The reason is the shortest end of the message, after ": ", that a
    // translation knows; what comes before it names the file and the place.
    for (qsizetype at = message.size(); at >= 0; --at) {
        // The scan runs from the end down to 0, and only positions right after ": " are
        // candidates, so the first reason tried is the shortest tail; position 0, the whole
        // message, is tried last.
        if (at > 0 && message.mid(at - 2, 2) != QLatin1String(": "))
            continue;
        // An unknown short tail lets a longer one be tried: in "Cannot read the picture a.bmp: bad
        // header", "bad header" matches nothing, and the next candidate matches the picture entry
        // with %1 "a.bmp" and %2 "bad header".
        const QString reason = message.mid(at);
        for (const TTranslation& t : Translations) {
            const QRegularExpressionMatch match
                = QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(t.Pattern)),
                    QRegularExpression::DotMatchesEverythingOption)
                      .match(reason);
            // The head keeps its file name and trailing ": ", and gets its place words translated:
            // "roads.shp (offset 120): content length -8 is negative" becomes "roads.shp, posição
            // 120: o tamanho do registro (-8) é negativo".
            if (match.hasMatch())
                return PlaceInPortuguese(message.left(at)) + Filled(QString::fromUtf8(t.Text), match);
        }
    }
    // No tail matched, so only the place words change.
    return PlaceInPortuguese(message);
}

} // namespace

QString InPortuguese(std::string_view libraryMessage)
{
    // The library's readers write Windows-1252, so the bytes are decoded that way before matching.
    return Translated(fromCp1252(libraryMessage));
}

QString FailureText(const char* what)
{
    const QByteArray bytes(what);
    // The program's own messages are UTF-8; a decode error marks bytes that are not valid UTF-8,
    // which are then read as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Both kinds pass through Translated, so a Portuguese message that no pattern matches comes
    // back with only its place words changed.
    return Translated(utf8.hasError() ? fromCp1252(bytes.toStdString()) : text);
}

QString LayerFileOf(const TGXML_Element& layer)
{
    const TGXML_Element* objects = layer.ChildElement("Objects");
    // Uses the Filename attribute of the Objects child; with no Objects child or an empty
    // attribute, the layer's Name attribute is shown.
    const std::string file = objects ? objects->StringAttr("Filename") : std::string();
    return fromCp1252(file.empty() ? layer.StringAttr("Name") : file);
}

QString LayerLoadFailure(
    const QString& document, const TGXML_Element& layer, int position, const std::string& reason)
{
    // The position is counted from 0 but shown from 1, so position 0 reads "layer 1"; the
    // two-argument arg fills %3 with the file and %4 with the reason, and an empty reason gets the
    // not-found text.
    return QStringLiteral("documento de ambiente %1, layer %2 (%3): %4")
        .arg(document)
        .arg(position + 1)
        .arg(LayerFileOf(layer),
            reason.empty() ? QStringLiteral("o arquivo não foi encontrado ou não pôde ser lido")
                           : InPortuguese(reason));
}
