#pragma once

class AssetBundle;

// Unloads a bundle: leaves the registry, unloads the serialized files of its archive (destroying
// their loaded objects when asked, else leaving them alive without their file identity),
// destroys the bundle object, unmounts and releases the archive and deletes its owned folder.
void UnloadResourceFile(AssetBundle& bundle, bool destroyObjects);
