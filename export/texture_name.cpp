/*
 * Decides whether a typed name can stand as an identifier in a target's scene text, and says in a
 * few words why not. The name is first brought into the form in which it would be written, and the
 * tests then run on that form. The first test that fails gives the answer; an empty answer means
 * the name is accepted. The order matters, because the keyword search at the end expects a word
 * without blanks and the empty name has to be caught early. The word lists are constant and the
 * name is copied, so nothing is kept between calls.
 */
#include "export/texture_name.h"

#include "export/export_text.h"

namespace exports {
namespace {

constexpr std::size_t kPov37Limit = 40;  // POV-Ray's documented identifier length

// Each list holds its words with a blank after every one.
//
// POV-Ray 3.7's keywords, its directives' words and its built-in
// identifiers (x, pi, clock, ...), which a #declare cannot take either:
// every word POV-Ray 3.7.0 refuses to #declare, and a few of later versions
// that read 3.7 files.
constexpr std::string_view kPov37Words =
    "aa_level aa_threshold abs absorption accuracy acos acosh adaptive adc_bailout agate agate_turb "
    "akima_spline albedo all all_intersections alpha altitude always_sample ambient ambient_light angle "
    "anisotropy aoi aperture append arc_angle area_illumination area_light array asc ascii asin asinh "
    "assumed_gamma atan atan2 atanh autostop average b_spline background basic_x basic_y basic_z bend "
    "bezier_spline bicubic_patch bitwise_and bitwise_or bitwise_xor black_hole blob blue blur_samples "
    "bmp bokeh bounded_by box boxed bozo break brick brick_size brightness brilliance bump_map bump_size "
    "bumps camera case caustics ceil cells charset checker chr circular clipped_by clock clock_delta "
    "clock_on collect color color_map colour colour_map component composite concat cone confidence "
    "conic_sweep conserve_energy contained_by control0 control1 coords cos cosh count crackle crand cube "
    "cubic cubic_spline cubic_wave cutaway_textures cylinder cylindrical datetime debug declare default "
    "defined degrees density density_file density_map dents deprecated df3 difference diffuse "
    "dimension_size dimensions direction disc dispersion dispersion_samples dist_exp distance div "
    "double_illuminate dtag eccentricity else elseif emission end error error_bound evaluate exp "
    "expand_thresholds exponent exr exterior extinction face_indices facets fade_color fade_colour "
    "fade_distance fade_power falloff falloff_angle false fclose file_exists filter final_clock "
    "final_frame finish fisheye flatness flip floor focal_point fog fog_alt fog_offset fog_type fopen "
    "for form frame_number frequency fresnel function gamma gather gif global_lights global_settings "
    "gradient granite gray gray_threshold green grey grey_threshold hdr height_field hexagon hf_gray_16 "
    "hierarchy hollow hypercomplex if ifdef iff ifndef image_height image_map image_pattern image_width "
    "importance include inside inside_point inside_vector int interior interior_texture internal "
    "interpolate intersection intervals inverse ior irid irid_wavelength isosurface jitter jpeg julia "
    "julia_fractal lambda lathe lemon leopard light_group light_source linear_spline linear_sweep ln "
    "load_file local location log look_at looks_like low_error_factor macro magnet major_radius mandel "
    "map_type marble material material_map matrix max max_extent max_gradient max_intersections "
    "max_iteration max_sample max_trace max_trace_level maximum_reuse media media_attenuation "
    "media_interaction merge mesh mesh2 mesh_camera metallic method metric min min_extent minimum_reuse "
    "mm_per_unit mod mortar natural_spline nearest_count no no_bump_scale no_image no_radiosity "
    "no_reflection no_shadow noise_generator normal normal_indices normal_map normal_vectors now "
    "number_of_sides number_of_tiles number_of_waves object octaves off offset omega omnimax on once "
    "onion open orient orientation orthographic ovus panoramic parallel parametric pass_through pattern "
    "pavement perspective pgm phase phong phong_size photons pi pigment pigment_map pigment_pattern "
    "planar plane png point_at poly poly_wave polygon polynomial pot pow ppm precision precompute "
    "premultiplied pretrace_end pretrace_start prism prod projected_through pwr quadratic_spline quadric "
    "quartic quaternion quick_color quick_colour quilted radial radians radiosity radius rainbow "
    "ramp_wave rand range range_divider ratio read reciprocal recursion_limit red reflection "
    "reflection_exponent refraction render repeat rgb rgbf rgbft rgbt right ripples rotate roughness "
    "samples save_file scale scallop_wave scattering seed select shadowless sin sine_wave sinh sint16be "
    "sint16le sint32be sint32le sint8 size sky sky_sphere slice slope slope_map smooth smooth_triangle "
    "solid sor sor_spline spacing specular sphere sphere_sweep spherical spiral1 spiral2 spline "
    "split_union spotlight spotted sqr sqrt square srgb srgbf srgbft srgbt statistics steps str strcmp "
    "strength strlen strlwr strupr sturm substr subsurface sum superellipsoid switch sys t tan tanh "
    "target tau tcb_spline text texture texture_list texture_map tga thickness threshold tiff tightness "
    "tile2 tiles tiling tolerance toroidal torus trace transform translate translucency transmit "
    "triangle triangle_wave triangular true ttf turb_depth turbulence type u u_steps uint16be uint16le "
    "uint8 ultra_wide_angle undef union up use_alpha use_color use_colour use_index user_defined utf8 "
    "uv_indices uv_mapping uv_vectors v v_steps val variance vaxis_rotate vcross vdot version "
    "vertex_vectors vlength vnormalize vrotate vstr vturbulence warning warp water_level waves while "
    "width wood wrinkles write x xyz y yes z ";

// The words of PoV 0.5 and 1.0 (the end_ forms of 0.5 included) and those
// of the versions that followed them, which read the same files.
constexpr std::string_view kPovClassicWords =
    "adaptive agate all alpha ambient area_light at background bicubic_patch blob blue bounded_by box "
    "bozo brilliance bump_map bump_size bumps bumpy1 bumpy2 bumpy3 camera checker checker_texture "
    "clipped_by clock color color_map colour colour_map component composite cone crand cubic cylinder "
    "declare default dents difference diffuse direction disc distance dump end end_bicubic_patch "
    "end_blob end_bound end_box end_bump_map end_camera end_checker end_clip end_color_map "
    "end_colour_map end_composite end_cone end_cubic end_cylinder end_difference end_disc end_fog "
    "end_height_field end_image_map end_intersection end_light_source end_map end_material_map "
    "end_object end_plane end_poly end_quadric end_quartic end_shape end_smooth_triangle end_sphere "
    "end_texture end_torus end_triangle end_union end_view_point falloff filter finish flatness fog "
    "frequency gif gradient granite green height_field hexagon iff image_map include interpolate "
    "intersection inverse invert ior jitter lambda leopard light_source location look_at looking_at "
    "looks_like map_type marble material_map max_intersections max_trace_level merge metallic mortar "
    "no_shadow normal object octaves omega once onion phase phong phong_size phongsize pigment plane "
    "point_at poly pot quadric quartic quick_color quick_colour radial radius raw red reflection "
    "refraction rgb rgbf right ripples rotate roughness scale shape sky smooth smooth_triangle specular "
    "sphere spotlight spotted sturm texture tga threshold tightness tile2 tiles torus translate transmit "
    "triangle turbulence type u_steps union up use_color use_colour use_index v_steps view_point "
    "water_level waves wood wrinkles x y z ";

// Polyray's keywords, built-in functions and variables, and the colours and
// microfacet kinds its texture text names.
constexpr std::string_view kPolyRayWords =
    "abs acos ambient angle antialias aperture asin aspect at atan atan2 background bezier black Blinn "
    "blob blue bounding_box box brownian bump camera ceil checker checker_texture color color_map cone "
    "Cook cos cosh cylinder define degrees depth depthmapped_light diffuse directional_light disc "
    "displace dither dnoise else end_frame even exp fabs floor fmod focal_distance fog fov frame from "
    "function Gaussian gif_image glyph gradient green haze height_field hexagon hexagon_texture hither I "
    "if image implicit include intersection lathe layered legendre light ln log map marble max "
    "microfacet min N noeval noise noise_surface normal object odd outfile P parabola parametric Phong "
    "phong pixelsize planar planar_imagemap plane polygon polynomial position pow radial radians red "
    "reflection Reitz resolution ripple rotate scale shading_flags shear sin sinh smooth_height_field "
    "smooth_triangle special specular sphere spline spot_light sqrt start_frame static surface sweep "
    "system tan tanh texture textured_light torus total_frames translate transmission triangle "
    "turbulence u union up v view_point visible W w white wood wrinkle x y yon z ";

// Tells whether word stands in target's list as a whole word, by a plain text search with a check
// of both ends. The lists are not sorted, so words may be added anywhere, but each needs its blank
// behind it, also at the end of a source line: without it two neighbours would join into one word
// and neither would be found. The comparison heeds case: for Polyray "Blinn" is reserved and
// "blinn" is not. The word itself must hold no blank, or "box boxed" would match two neighbours of
// the 3.7 list.
bool Reserved(int target, std::string_view word) {
  // The blank closes the word on its right, so "tor" does not match the start of "torus".
  const std::string sought = std::string(word) + " ";
  auto in = [&sought](std::string_view words) {
    // A hit inside a longer word does not end the search. For Polyray, "map" first hits the tail
    // of "color_map", where "_" stands in front, and then goes on to the real entry between "log"
    // and "marble". In the 3.7 list "field" only hits the tail of "height_field" and so stays
    // free.
    for (std::size_t at = words.find(sought); at != std::string_view::npos; at = words.find(sought, at + 1)) {
      // The list's first word has no blank in front of it; testing for position 0 first also keeps
      // the index from going below the start.
      if (at == 0 || words[at - 1] == ' ') return true;
    }
    return false;
  };
  switch (target) {
    case kExportPov37:
      return in(kPov37Words);
    case kExportPov05:
    // Both older targets share one list, so a word that either version reserves is refused for
    // both.
    case kExportPov10:
      return in(kPovClassicWords);
    case kExportPolyRay:
      return in(kPolyRayWords);
    // A target without a list reserves nothing.
    default:
      return false;
  }
}

// Plain ASCII ranges rather than isalpha, whose answer depends on the locale and which is
// undefined for negative char values. The bytes of an accented letter in UTF-8 fall outside these
// ranges and are refused.
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The limit is inclusive and counts the characters of the written name, underscores from blanks
// among them.
std::size_t TextureNameLimit(int target) { return target == kExportPov37 ? kPov37Limit : kTextureNameOffered; }

// Only one problem is reported at a time, so a name with several faults may get a new reason after
// each correction: "2 wood!" is first told about its characters, and "2 wood" then about its
// leading digit.
std::string TextureNameProblem(int target, std::string_view name) {
  // Must come before the tests: a target that writes no name accepts whatever was typed, even
  // nothing.
  if (!ExportNeedsTextureName(target)) return "";
  std::string written(name);
  // The tests have to see the written form. "light source" is harmless as typed but becomes
  // "light_source", which POV-Ray 3.7 reserves, and the reason then shows it with the underscore.
  BlanksToUnderscores(written);
  // Without this test an empty name would be accepted: the loop has nothing to look at, the
  // terminating null is no digit, the length is 0 and no list holds an empty word.
  if (written.empty()) return "Name needed";
  for (const char c : written) {
    // Keeps quotes, braces, line ends and other scene syntax out of the declaration, and leaves no
    // blank for the keyword search to trip over.
    if (!Letter(c) && !Digit(c) && c != '_') return "Letters, digits, _ only";
  }
  // Digits are fine further on: "wood2" passes, "2wood" does not.
  if (Digit(written[0])) return "No digit first";
  // For POV-Ray 3.7 a name of 40 characters passes and one of 41 gets "At most 40 long".
  if (written.size() > TextureNameLimit(target)) return "At most " + std::to_string(TextureNameLimit(target)) + " long";
  // Only the whole name counts, so "marble" is refused for POV-Ray 3.7 while "marble_1" is free.
  if (Reserved(target, written)) return "Reserved: " + written;
  return "";
}

}  // namespace exports
