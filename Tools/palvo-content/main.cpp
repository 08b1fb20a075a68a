/*
 * Turns the command line into a call of one command function, chosen by name from a static table.
 * The same table supplies the help texts, so a command's name, function and usage stand together
 * in one row. Help requests and unknown commands are settled first and return without touching the
 * engine. Only then are the init callbacks run and the classes registered, after which the command
 * gets the remaining arguments and its result becomes the exit code of the process.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/InitCleanup.h"
#include "Tools/palvo-content/Commands.h"

// The content tool: writes the data the player reads. One command per file.
namespace
{
// One row ties the word typed on the command line to the function that handles it and to its help
// text. The function takes the arguments after the command's name and returns the exit code.
struct CommandRow
{
    // Compared as a whole and with case, so "Build" or "buil" does not select "build".
    const char* name;
    ContentCommand run;
    // Begins with the command's own name, because both places that print it put only a prefix in
    // front. Further lines carry their own indentation, and the text ends without a newline since
    // the printing code adds one.
    const char* usage;
};

// A new command needs only a row here: the lookup, the command list and its --help all read this
// table. The rows print in this order. Names have to be unique, because the lookup in main runs to
// the end and a later duplicate would win. The usage texts are plain strings kept by hand, so an
// option added to or changed in a command's function has to be changed here as well.
const CommandRow kCommands[] = {
    {"build", RunBuildCommand,
     "build --out DIR [--pack] [--force] [--no-type-trees] [--big-endian] [--without CLASS]... [--with SCRIPT]...\n"
     "      [--shell-fixtures] [--audio-disabled] [--concave-trigger] [--bad-cameras] [--extra-lights]\n"
     "      [--halo] [--skybox] [--damage-clip NAME]... [--rendering-path N] [--cubes N]\n"
     "      [--shadows N] [--screen-space-shadows] [--cascades N] [--baked-lighting]\n"
     "      [--animation-clips] [--animator] [--legacy-animation] [--clip-version N] [--realtime-gi] [--procedural] [--app] [--recording] [--ui] [--movies]\n"
     "      [--shader-text NAME=FILE]... [--metal-source NAME:vertex|fragment=FILE]...\n"
     "                        write the sample bundle into DIR/Data (--pack: as \"data.palvo3d\";\n"
     "                        --force: replace a Data folder that holds files the tool did not write;\n"
     "                        --no-type-trees: write the scene files without type trees;\n"
     "                        --big-endian: write the scene files in the other byte order;\n"
     "                        --audio-disabled: the audio manager's \"m_DisableAudio\" set;\n"
     "                        --damage-clip, for tests: the clip NAME's bytes written as garbage;\n"
     "                        --without, for tests: leave out the objects of a class;\n"
     "                        --with, for tests: put a component of the ScriptTests class SCRIPT\n"
     "                        (\"ScriptTests.Name\") on level0's \"World\", whether or not it exists);\n"
     "                        --shell-fixtures, for tests: DIR/Info.plist, a launch image and the\n"
     "                        asset catalog's \"hello.txt\";\n"
     "                        --concave-trigger, for tests: level0's \"Gate\" under \"Props\" with a\n"
     "                        concave trigger mesh collider, whose warning the player logs;\n"
     "                        --bad-cameras, for tests: level0's \"World\" gains cameras that must\n"
     "                        not render (empty viewport, NaN near plane, infinite field of\n"
     "                        view, one each for a NaN position and a NaN custom projection,\n"
     "                        target displays -1 and 7);\n"
     "                        --extra-lights, for tests: level0's \"World\" gains three point\n"
     "                        lights (one near the cube, one far behind, one with mask 0);\n"
     "                        --halo, for tests: the extra light near the cube draws a halo;\n"
     "                        --skybox, for tests: level0's sky is \"Sample Skybox\" and the main\n"
     "                        camera clears with it;\n"
     "                        --rendering-path, for tests: the main camera's rendering path N\n"
     "                        (-1 the player settings', 0-3);\n"
     "                        --cubes, for tests and benchmarks: N cubes (1-100000) in a grid\n"
     "                        in place of \"Cube\", 2 apart along x and z from where it stood;\n"
     "                        --shadows, for tests: \"Light Anchor\" casts shadows of type N (1 hard,\n"
     "                        2 soft) at strength 0.75 slanting 30 degrees, onto a \"Ground\" slab;\n"
     "                        --screen-space-shadows: the graphics settings collect directional\n"
     "                        shadows in screen space; --cascades: every quality level's N cascades;\n"
     "                        --baked-lighting, for tests: \"Ground\" lit by level0's one lightmap,\n"
     "                        \"Cube\" by four light probes around it, \"Mirror\" showing the custom\n"
     "                        default reflection and \"Projector\" multiplying red onto the ground;\n"
     "                        --animation-clips: \"sharedassets0.assets\" gains the clips \"Slide\",\n"
     "                        \"Spin\" (legacy; Spin compressed), \"Walk\", \"Hold\", \"Drift\" and\n"
     "                        the humanoid \"Nod\";\n"
     "                        --animator: the clips, and \"World\" gains \"Walker\" with an\n"
     "                        Animator (no controller), the script ScriptTests.AnimatorProbe and\n"
     "                        its child \"Body\", a cube;\n"
     "                        --legacy-animation: the clips, and \"World\" gains \"Slider\", a cube\n"
     "                        with a legacy Animation of \"Slide\" and \"Walk\" and the script\n"
     "                        ScriptTests.AnimationProbe;\n"
     "                        --clip-version, for tests: those clips stored as version N (4-6);\n"
     "                        --app: the application's bundle: level0 \"Menu\" and level1 \"Target\"\n"
     "                        with the application's behaviours in place of the sample's scenes,\n"
     "                        their buttons on the overlay canvas \"Buttons\" with an \"EventSystem\"\n"
     "                        (--with ScriptTests.AppProbe: a \"Probe\" in each of them);\n"
     "                        --recording (with --app): the camera recording of its poster in\n"
     "                        OUT/Recording (--camera frames:OUT/Recording), 120 frames and poses.txt;\n"
     "                        --ui: level0 gains \"UI\", an overlay canvas with the quad graphics\n"
     "                        \"Swatch\" (with a shadow), \"Glass\" and \"Shrunk\", the layout probe\n"
     "                        \"Sizer\", the sliced \"Panel\", the raw image \"Raw\", and images under\n"
     "                        the stencil mask \"Mask\" and the rectangle mask \"Clip\"; a canvas\n"
     "                        scaler on \"UI\" and the vertical layout group \"Menu\" of three items;\n"
     "                        the \"Card\" with its fitted text \"Label\" in the font \"Mono\" (in\n"
     "                        sharedassets0.assets);\n"
     "                        the button \"Play\", the toggle \"Sound\" (its check \"Check\") and the\n"
     "                        slider \"Volume\" (its red \"Fill\" under \"Fill Area\"); the root\n"
     "                        \"EventSystem\" with its standalone input module, graphic raycasters on\n"
     "                        \"UI\" and on the world canvas \"Sign Canvas\" (its yellow \"Sign\");\n"
     "                        a physics raycaster on \"Main Camera\", a touch input module after\n"
     "                        the standalone one, and the root \"Pad\": a box collider, drawn by\n"
     "                        nothing, whose event trigger sends enter and click to its TriggerLog;\n"
     "                        the input fields \"Name\" and \"Pin\" (their labels \"<name> Text\"\n"
     "                        and hints \"<name> Hint\");\n"
     "                        the scroll view \"Scroll\" (\"Viewport\" holding the striped \"List\") with\n"
     "                        its bar \"Bar\" (its \"Handle\") and the drop-down \"Choice\" (\"Red\",\n"
     "                        \"Green\", \"Blue\"; its inactive \"Template\");\n"
     "                        --realtime-gi: \"World\" gains \"GI Floor\" lit by the red \"GI Wall\"\n"
     "                        through realtime GI, their precomputed systems under \"Data\";\n"
     "                        --procedural: the archive \"Stones\" (with the graph \"Stone\") and the\n"
     "                        procedural materials \"Baked Stone\" and \"Live Stone\", shown by \"Baked\n"
     "                        Quad\" and \"Live Quad\", and \"Cached Stone\" (kept in the texture cache);\n"
     "                        --movies: Data/Raw gains colours.avi, colours.mp4 and long.avi;\n"
     "                        --shader-text: the text of the shader NAME comes from FILE (a text\n"
     "                        with errors stops the build: FILE:LINE: error: MESSAGE);\n"
     "                        --metal-source, for tests: the Metal text of the shader NAME's\n"
     "                        vertex or fragment stage comes from FILE, unchecked, with the\n"
     "                        tables of its own text"},
    {"pack", RunPackCommand, "pack DIR --out FILE   write a folder into a \"PalvoFS\" archive"},
    {"stages", RunStagesCommand, "stages --out DIR      write every GLSL stage text of the baked shaders, split as the\n"
                                 "                        GLES device splits them, one file a stage (.vert, .frag)"},
    {"dump", RunDumpCommand, "dump [--extract DIR] FILE\n"
                             "                        print a serialized file as text; an archive: its header, blocks\n"
                             "                        and nodes, then each serialized file in it (--extract: write the\n"
                             "                        nodes out under DIR)"},
};

// The caller picks the stream: stdout when help was asked for, so that it can be piped, and stderr
// when it accompanies an error, so that it stays out of redirected output.
void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: palvo-content COMMAND [arguments]\n"
                      "       palvo-content COMMAND --help\n"
                      "commands:\n");
    // The two spaces indent just the first line of a usage text; its later lines are printed as
    // they stand in the table. Passing the text through %s rather than as the format keeps a
    // percent sign in it literal.
    for (const CommandRow& row : kCommands)
        std::fprintf(out, "  %s\n", row.usage);
}

// Matches the whole argument, so "--helpful" or "-help" is not taken for a help request.
bool IsHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}
}

// Returns 0 after printing help and 2 when the command is absent or unknown; otherwise the exit
// code is whatever the command returns. For example, stages gives 2 for bad arguments, 1 for a
// failed write and 0 on success.
int main(int argc, char** argv)
{
    // Has to come before the first use of argv[1], which is a null pointer when only the program
    // name was given and must not reach strcmp.
    if (argc < 2)
    {
        PrintUsage(stderr);
        return 2;
    }
    // Tested before the lookup, since "--help" is not a row of the table and would otherwise be
    // reported as an unknown command.
    if (IsHelp(argv[1]))
    {
        PrintUsage(stdout);
        return 0;
    }
    // Points into the static table, so it stays valid until the command has run; null means that
    // no row matched.
    const CommandRow* command = nullptr;
    for (const CommandRow& row : kCommands)
        if (std::strcmp(argv[1], row.name) == 0)
            command = &row;
    if (command == nullptr)
    {
        std::fprintf(stderr, "palvo-content: unknown command '%s'\n", argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    // Starts at 2, past the program name and the command. A help word counts at any position, even
    // where an option expects its value: "stages --out -h" prints the usage of stages and creates
    // no folder. This is also why the commands themselves never receive "--help" or "-h" from
    // here.
    for (int i = 2; i < argc; ++i)
    {
        if (IsHelp(argv[i]))
        {
            // Prints the usage of the chosen command alone, to stdout. For "pack --help" the line
            // starts "usage: palvo-content pack DIR --out FILE".
            std::printf("usage: palvo-content %s\n", command->usage);
            return 0;
        }
    }
    // Class names and transfer functions come from the engine's own class registry.
    RunInitCallbacks();
    // Done once here for all commands, so a command function called by some other route would have
    // to see to this setup itself. It comes after the help and error exits, which need nothing
    // from the registry.
    RegisterAllClasses();
    // Copies the arguments after the command's name into strings: "stages --out texts" has argc 4
    // and passes {"--out", "texts"}. With a command alone argc is 2, both ends of the range meet
    // and the vector is empty, so each command has to check the count before it indexes, as stages
    // does.
    return command->run(std::vector<std::string>(argv + 2, argv + argc));
}
