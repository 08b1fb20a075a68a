#pragma once

class RuntimeScene;

// Which scene a transform that becomes a root joins. The scene manager sits above transforms and
// fills these at start-up; a null entry, or a null answer, is no scene.
struct SceneRootHooks
{
    // A root read from a file: the scene loaded last, else the active scene.
    RuntimeScene* (*sceneForLoadedRoot)();
    // A transform whose parent is cleared: the active scene.
    RuntimeScene* (*activeScene)();
};

// Zeroed static storage: the scene manager may fill it from a file initialiser.
SceneRootHooks& GetSceneRootHooks();
