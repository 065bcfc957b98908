// The embedded resources themselves come from the resource compiler (see
// CMakeLists.txt); this file only gives the library a body when the folders
// are empty.
namespace ostrel_resources_anchor {
int present = 1;
}
