#pragma once

// The macros of the scene and template sources, expanded into the shipped
// text for one output file:
//   @frame(Common/btn_big_normal)   the atlas frame's path, relative to the file
//   @image(scenes/Loading/BarBg.png) a whole image's path, relative to the file
//   @font(Button)                   fonts/Button.qfnt, relative to the file
//   @atlas(Common)                  atlases/Common.xml, relative to the file
//   @include(name, key=value, ...)  content/templates/name.xml with ${key}
//                                   replaced, expanded in its turn
// Content properties resolve against the folder of the file that names them,
// so the same source fragment yields "../atlases/..." under scenes/ and
// "../../atlases/..." under levels/levelN/.

#include <string>

namespace qen {
namespace assetgen {

// `outputPath` is the shipped file's path below assets/ ("scenes/X.qscn").
// False (with `error`) on an unknown macro, a missing template, a variable
// left unset or includes nested too deep.
bool expandMacros(const std::string& text,
                  const std::string& outputPath,
                  const std::string& templatesFolder,
                  std::string& expanded,
                  std::string& error);

// The path of `target` (below assets/) as seen from the folder of `from`.
std::string relativePath(const std::string& from, const std::string& target);

} // namespace assetgen
} // namespace qen
