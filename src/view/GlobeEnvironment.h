// The globe's part of an environment document: its data folder, surface,
// text heights, projection and layers under a "TGlobe" element.
#pragma once

class TGlobe4;
class TGXML_Document;
class TGXML_Element;

// Applies what the element holds; attributes it lacks keep their values.
void LoadGlobeEnvironment(TGlobe4& globe, const TGXML_Element* element);
// The whole document, after OnSaveEnvironment has added its part (which
// clears the layers' Modified flags, as their environment is written).
TGXML_Document GlobeEnvironmentDocument(TGlobe4& globe);
