/*
 * Moves the globe's settings between a globe and an environment XML document. Loading reads each
 * attribute with the globe's current value as the fallback, hands the "Projection" and
 * "LayerStore" children to their owners, then refreshes the scroll bars. Saving writes the same
 * attributes and children under a "TGlobe" element of a new document's root, and then the globe's
 * OnSaveEnvironment handler may add to it.
 */
#include "view/GlobeEnvironment.h"

#include "geo/GXml.h"
#include "geo/GlobeProjection.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeLayerStore.h"

#include <memory>

void LoadGlobeEnvironment(TGlobe4& globe, const TGXML_Element* element)
{
    // A null element changes nothing, not even the scroll bars.
    if (!element)
        return;
    globe.SetDataDirectory(element->StringAttr("DataDirectory", globe.DataDirectory()));
    globe.SetSurfaceColor(
        StringToColor(element->StringAttr("SurfaceColor", ColorToString(globe.SurfaceColor()))));
    globe.SetSurfaceTextureName(element->StringAttr("SurfaceTextureName", globe.SurfaceTextureName()));
    globe.SetMaxTextHeight(element->Int32Attr("MaxTextHeight", globe.MaxTextHeight()));
    globe.SetMinTextHeight(element->Int32Attr("MinTextHeight", globe.MinTextHeight()));
    globe.Projection().LoadEnvironment(element->ChildElement("Projection"));
    globe.LayerStore()->LoadEnvironment(element->ChildElement("LayerStore"));
    globe.UpdateScrollBars();
}

TGXML_Document GlobeEnvironmentDocument(TGlobe4& globe)
{
    TGXML_Document document;
    auto element = std::make_unique<TGXML_Element>();
    element->AddAttribute("DataDirectory", globe.DataDirectory());
    element->AddAttribute("SurfaceColor", ColorToString(globe.SurfaceColor()));
    element->AddAttribute("SurfaceTextureName", globe.SurfaceTextureName());
    element->AddInteger("MaxTextHeight", globe.MaxTextHeight());
    element->AddInteger("MinTextHeight", globe.MinTextHeight());
    element->AddElement("Projection", globe.Projection().SaveEnvironment());
    element->AddElement("LayerStore", globe.LayerStore()->SaveEnvironment());
    document.Root().AddElement("TGlobe", std::move(element));
    // The handler sees the document with the globe's part already in place.
    if (globe.OnSaveEnvironment)
        globe.OnSaveEnvironment(&globe, document);
    return document;
}
