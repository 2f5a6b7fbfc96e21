// The library's English messages as the user reads them: in Portuguese, the
// file and the place before the reason kept and put in Portuguese too.
#include "view/LoadFailureText.h"

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

// Each case pairs a message as the library raises it with the Portuguese text shown to the user.
// What comes before the reason, such as the file name, line number, offset, layer or object, is
// kept and its words translated, and figures such as counts, indexes, class names and paths pass
// through unchanged. An operating-system reason after a colon, like Permission denied or
// Unsupported image format, stays in English.
TEST(LoadFailureText, ReaderMessagesSayTheFileThePlaceAndWhyInPortuguese)
{
    // The table covers numbers and class names, file access, shapefiles and dBASE tables, layer
    // files, MIF and GPX. Some reasons are reordered, not only translated: the ZoomMin case puts
    // the attribute name first. An empty class name, seen as the double space in Class  not found,
    // gets its own wording instead of naming an empty class. The last two cases fix the fall-back:
    // text already in Portuguese and an unknown English text come back as they are.
    const struct {
        const char* library;
        const char* shown;
    } cases[] = {
        // Numbers and classes.
        { "mapa.mif, line 11: StrToExtended: Conversion failed for abc",
            "mapa.mif, linha 11: 'abc' não é um número" },
        { "mapa.mif, line 4: 'x' is not a valid integer value (the point count)",
            "mapa.mif, linha 4: 'x' não é um número inteiro (o número de pontos)" },
        { "'' is not a valid integer value", "'' não é um número inteiro" },
        { "GlEnv, layer 2: 'a' is not a valid integer value (attribute ZoomMin)",
            "GlEnv, layer 2: o atributo ZoomMin vale 'a', que não é um número inteiro" },
        { "Class  not found", "o atributo Class está vazio ou falta: não diz de que classe é o objeto" },
        { "Class TFoo not found", "a classe TFoo não existe" },
        { "StrToUnits: Unknown Unit furlong", "a unidade 'furlong' não existe" },
        { "'roxo' is not a valid colour", "'roxo' não é uma cor" },
        // Files.
        { "Unable to open file /mapas/a.lyr", "não foi possível abrir o arquivo /mapas/a.lyr" },
        { "Cannot read /wp/a.Wpt", "não foi possível ler o arquivo /wp/a.Wpt" },
        { "Cannot write /wp/a.Wpt: Permission denied",
            "não foi possível gravar o arquivo /wp/a.Wpt: Permission denied" },
        { "Cannot read the picture ilha.png: Unsupported image format",
            "não foi possível ler a figura ilha.png: Unsupported image format" },
        { "Bitmap file too large: carta.bmp", "a figura carta.bmp é grande demais" },
        { "Globe texture must be a 256 color RGB encoded bitmap",
            "a imagem precisa ser um bitmap de 256 cores (8 bits por pixel)" },
        { "Invalid section name \"a]b\"", "o nome \"a]b\" não serve de seção de um arquivo .ini" },
        { "A value of section \"Q0\", key \"S\" holds a line break or a zero byte",
            "o valor da chave \"S\" da seção \"Q0\" tem uma quebra de linha ou um byte zero" },
        // Shapefiles and dBASE tables.
        { "Invalid SHP file ", "não é um arquivo SHP (o código no início do arquivo não é 9994)" },
        { "a.shp, record header (offset 100): truncated: the content length needs 4 bytes, only 2 left",
            "a.shp, cabeçalho do registro, posição 100: o arquivo acaba antes do que ele mesmo anuncia: está "
            "cortado ou "
            "danificado" },
        { "a.shp, index (offset 100): the index ends with a partial entry of 3 bytes",
            "a.shp, índice, posição 100: o índice .shx acaba no meio de uma entrada" },
        { "a.shp (offset 140): unknown shape type 99",
            "a.shp, posição 140: o tipo de forma 99 não existe num shapefile" },
        { "a.shp: object 7 has no record", "a.shp: o objeto 7 não tem registro no arquivo" },
        { "Unsupported DBase III version in Stream",
            "a tabela .dbf não é dBASE III (a versão no primeiro byte é outra)" },
        { "a.dbf: record 12 lies beyond the record count 10",
            "a.dbf: o registro 12 da tabela .dbf não existe" },
        { "a.dbf, dBASE header (offset 64): field NOME ends at byte 300, beyond the record size 200",
            "a.dbf, cabeçalho dBASE, posição 64: a coluna NOME acaba no byte 300, além do tamanho do "
            "registro (200)" },
        // Layer files.
        { "Invalid File Version 9 in a.lyr",
            "a.lyr: a versão 9 não é de um arquivo de layer que o programa lê" },
        { "a.md (offset 0): not a metadata file", "a.md, posição 0: não é um arquivo de metadados (.md)" },
        { "a.lyr, object 3 (offset 88): class TFoo is not an object class",
            "a.lyr, objeto 3, posição 88: a classe TFoo não é de objeto" },
        // MIF files.
        { "MIF Import only supports Lat/Long tables.",
            "a tabela MIF não está em longitude e latitude (CoordSys Earth); só essas tabelas podem ser "
            "lidas" },
        { "m.mif, line 20: Region announces 3 polygons, found 2",
            "m.mif, linha 20: Region anuncia 3 polígonos, mas tem 2" },
        { "m.mif, line 9: Pline announces 5 points, found 4",
            "m.mif, linha 9: Pline anuncia 5 pontos, mas tem 4" },
        { "m.mif, line 9: the point count -5 is negative",
            "m.mif, linha 9: o número de pontos é negativo (-5)" },
        { "m.mif, line 30: 'Arc' is not an object this reader reads",
            "m.mif, linha 30: 'Arc' não é um tipo de objeto que o programa lê" },
        { "m.mif, line 31: Text without its box", "m.mif, linha 31: Text sem a sua caixa" },
        // GPX.
        { "a.gpx, line 3: a point without a valid lat", "a.gpx, linha 3: um ponto sem lat válido" },
        // Portuguese and unknown texts come back as they are.
        { "o arquivo não existe", "o arquivo não existe" },
        { "something new", "something new" },
    };
    // Each library text is converted with toCp1252 before InPortuguese sees it, and the result is
    // compared with a QString decoded from the UTF-8 expectation; streaming the library text names
    // the case that fails.
    for (const auto& c : cases)
        EXPECT_EQ(InPortuguese(toCp1252(QString::fromUtf8(c.library))), QString::fromUtf8(c.shown))
            << c.library;
}
