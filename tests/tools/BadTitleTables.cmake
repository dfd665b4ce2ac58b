# The title catalogue writer refuses a broken table before it writes anything: it names the entry and
# exits non-zero. Each case edits one value of the shipped tables.
# cmake -DWRITER=<program> -DTABLES=<tools/titles> -DFONTS=<font files list> -DSEED_FROM=<program folder>
#       -DWORK=<folder> -P BadTitleTables.cmake
# case name | table file | JSON path (":"-separated) | new value | text the message holds
# A folder of this run's own below WORK: two runs of the suite in one build folder at once do not
# write over each other's files.
string(RANDOM LENGTH 12 tm_run_tag)
set(WORK ${WORK}/${tm_run_tag})
set(cases
  "slash_in_style|Styles.json|styles:0:name|\"a/b\"|\"a/b\""
  "backslash_in_style|Styles.json|styles:0:name|\"a\\\\\\\\b\"|style \"a\\\\b\""
  "dots_in_style|Styles.json|styles:0:name|\"..\"|style \"..\""
  "upper_case_style|Styles.json|styles:0:name|\"01_White\"|style \"01_White\""
  "family_not_shipped|Styles.json|styles:0:font|\"Arial\"|\"Arial\" is not shipped"
  "face_not_shipped|Styles.json|styles:0:italic|true|no bold italic"
  "unknown_style_key|Styles.json|styles:0:colour2|\"#ffffff\"|unknown key \"colour2\""
  "gradient_style_out_of_range|Styles.json|styles:3:gradient:style|23|\"style\" lies outside"
  "shadow_out_of_range|Styles.json|styles:0:shadow:transparent|1.5|\"transparent\" lies outside"
  "climbing_texture|Styles.json|styles:9:texture|\"Data/Textures/../../etc/passwd\"|no shipped texture"
  "category_names_no_style|Categories.json|categories:1:styles:0|\"99_none\"|names no style \"99_none\""
  "upper_case_category|Categories.json|categories:1:key|\"Plain\"|category \"Plain\""
  "font_file_climbs|Fonts.json|fonts:0:file|\"../x.ttf\"|font \"../x.ttf\""
  "font_face_unknown|Fonts.json|fonts:0:face|\"heavy\"|font \"LiberationSans-Regular.ttf\""
  "face_no_style_uses|Fonts.json|fonts:99|{\"package\": \"fonts-liberation2\", \"licence\": \"SIL Open Font License 1.1\", \"file\": \"LiberationSans-Italic.ttf\", \"family\": \"Liberation Sans\", \"face\": \"italic\"}|font \"LiberationSans-Italic.ttf\": no style draws in it"
  "title_upper_case|Templates.json|titles:0:name|\"Intro_Sunset\"|title \"Intro_Sunset\""
  "unknown_table_key|Templates.json|extra|1|unknown key \"extra\""
  "title_unknown_key|Templates.json|titles:0:colour|\"#ffffff\"|title \"intro_sunset\": unknown key \"colour\""
  "title_in_all_titles|Templates.json|titles:0:category|0|title \"intro_sunset\": \"category\" lies outside"
  "title_past_the_categories|Templates.json|titles:0:category|10|title \"intro_sunset\": \"category\" lies outside"
  "unknown_shape_kind|Templates.json|titles:2:shape:0:kind|\"hexagon\"|title \"intro_cinema\": no shape kind \"hexagon\""
  "unknown_picture_kind|Templates.json|titles:0:picture:draw|\"moon\"|title \"intro_sunset\": no picture kind \"moon\""
  "unknown_movement|Templates.json|titles:0:texts:0:in|\"atDeparture\"|no entry movement atDeparture"
  "unknown_easing|Templates.json|titles:0:texts:0:inEase|\"wobble\"|not \"wobble\""
  "direction_of_another_kind|Templates.json|titles:5:picture:inDirection|\"fromCentre\"|not \"fromCentre\""
  "running_line_with_exit|Templates.json|titles:10:texts:1:out|\"atDeparture\"|title \"ending_credits\": a running line takes no exit"
  "span_off_the_title|Templates.json|titles:0:texts:1:end|9000|title \"intro_sunset\": a layer's span lies off"
  "times_do_not_fit|Templates.json|titles:0:texts:0:inTime|4900|title \"intro_sunset\": the entry and exit times do not fit"
  "duration_out_of_range|Templates.json|titles:0:duration|500|title \"intro_sunset\": \"duration\" lies outside"
  "climbing_title_texture|Templates.json|titles:3:fill:texture|\"../x.jpg\"|title \"intro_stone\": no texture"
  "upper_case_pack|Templates.json|packs:0:folder|\"Seasons\"|pack \"Seasons\""
  "pack_key_of_a_category|Templates.json|packs:0:key|\"travel\"|pack \"seasons\": its key is a category's"
  "unknown_effect_preset|Templates.json|titles:2:effect|\"10_Vignette/none\"|title \"intro_cinema\": no effect preset \"10_Vignette/none\""
  "climbing_effect_preset|Templates.json|titles:2:effect|\"../../x\"|title \"intro_cinema\": no effect preset \"../../x\"")
include(${CMAKE_CURRENT_LIST_DIR}/WriterRefuses.cmake)
file(REMOVE_RECURSE ${WORK})
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 table)
  list(GET parts 2 path)
  list(GET parts 3 value)
  list(GET parts 4 expect)
  string(REPLACE ":" ";" path "${path}")
  set(out ${WORK}/${name})
  file(COPY ${TABLES}/ DESTINATION ${out}/tables)
  file(COPY ${SEED_FROM}/Data/Textures ${SEED_FROM}/Data/Presets DESTINATION ${out}/root/Data)
  file(READ ${out}/tables/${table} json)
  string(JSON json SET "${json}" ${path} "${value}")
  file(WRITE ${out}/tables/${table} "${json}")
  tm_writer_refuses(${name} "${expect}" ${out}/tables ${out}/root ${FONTS})
  if(EXISTS ${out}/root/Data/LabelStyles OR EXISTS ${out}/root/Resources/Fonts)
    message(FATAL_ERROR "${name}: a refused table still wrote")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
