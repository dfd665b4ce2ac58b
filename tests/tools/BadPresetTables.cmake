# The preset writer refuses a broken table: it names the entry, exits non-zero and leaves no mark of a
# complete run (the icon folder, written last, is gone even where an earlier run left it).
# cmake -DWRITER=<program> -DWORK=<folder> -P BadPresetTables.cmake
# A folder of this run's own below WORK: two runs of the suite in one build folder at once do not
# write over each other's files.
string(RANDOM LENGTH 12 tm_run_tag)
set(WORK ${WORK}/${tm_run_tag})
set(ok_preset [=[{ "key": "good", "name": "Хороший", "effects": [[1]] }]=])
set(cases
  "unknown_kind|kind 99|{ \"key\": \"kind_bad\", \"name\": \"x\", \"effects\": [[99]] }"
  "unknown_field|\"Nonsense\"|{ \"key\": \"field_bad\", \"name\": \"x\", \"effects\": [[7, 255, {\"Nonsense\": 1}]] }"
  "unknown_preset_field|\"colour\"|{ \"key\": \"extra\", \"name\": \"x\", \"colour\": 1, \"effects\": [[1]] }"
  "missing_picture|Nowhere.jpg|{ \"key\": \"pic_bad\", \"name\": \"x\", \"effects\": [[15, 255, {\"EffImage\": \"Data/EffTextures/NewMask/All/Nowhere.jpg\"}]] }"
  "missing_clip|99.tsrclip|{ \"key\": \"clip_bad\", \"name\": \"x\", \"effects\": [[25, 255, {\"VideoFile\": \"99.tsrclip\"}]] }"
  "climbing_picture|\"../|{ \"key\": \"climb\", \"name\": \"x\", \"effects\": [[15, 255, {\"EffImage\": \"../Data/EffTextures/NewMask/All/21.jpg\"}]] }"
  "absolute_picture|/etc/|{ \"key\": \"abs\", \"name\": \"x\", \"effects\": [[15, 255, {\"EffImage\": \"/etc/passwd\"}]] }"
  "folder_in_bare_name|must be a bare|{ \"key\": \"bare\", \"name\": \"x\", \"effects\": [[17, 255, {\"F\": \"Resources/Vignette/0.jpg\"}]] }"
  "duplicate_key|\"good\" is listed twice|${ok_preset}"
  "line_break|preset \"broken_name\"|{ \"key\": \"broken_name\", \"name\": \"two\\nlines\", \"effects\": [[1]] }"
  "slash_in_key|\"a/b\"|{ \"key\": \"a/b\", \"name\": \"x\", \"effects\": [[1]] }"
  "dots_in_key|\"..\"|{ \"key\": \"..\", \"name\": \"x\", \"effects\": [[1]] }")
include(${CMAKE_CURRENT_LIST_DIR}/WriterRefuses.cmake)
file(REMOVE_RECURSE ${WORK})
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 expect)
  list(GET parts 2 preset)
  set(out ${WORK}/${name})
  file(MAKE_DIRECTORY ${out}/Data/EffectImageCtg)
  file(WRITE ${out}/Data/EffectImageCtg/00_3.png "left by an earlier run")
  file(WRITE ${out}/table.json "{ \"userCategoryName\": \"Мои\", \"categories\": [ { \"key\": \"01_A\", \"name\": \"А\", \"presets\": [ ${ok_preset}, ${preset} ] } ] }")
  tm_writer_refuses(${name} "${expect}" ${out}/table.json ${out})
  file(GLOB marks ${out}/Data/EffectImageCtg/*)
  if(marks)
    message(FATAL_ERROR "${name}: a failed run left ${marks}")
  endif()
endforeach()
# A duplicate category.
set(out ${WORK}/duplicate_category)
file(MAKE_DIRECTORY ${out})
file(WRITE ${out}/table.json "{ \"userCategoryName\": \"Мои\", \"categories\": [ { \"key\": \"01_A\", \"name\": \"А\", \"presets\": [] }, { \"key\": \"01_a\", \"name\": \"Б\", \"presets\": [] } ] }")
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${WRITER} ${out}/table.json ${out}
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
string(FIND "${err}" "\"01_a\" is listed twice" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "duplicate category: ${result} ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
