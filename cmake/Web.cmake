# The page in web/: the encoder built to WebAssembly by emscripten, its module
# inside the page's one script (a page opened from a file may not fetch a
# separate .wasm), and the zip of the page, quillo-web-VERSION.zip.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)

set(web_exports _quillo_encode _quillo_escapes _malloc _free)
list(JOIN web_exports "," web_exports)
add_executable(quillo_wasm encoder/quillo.h)
set_target_properties(quillo_wasm PROPERTIES LINKER_LANGUAGE CXX OUTPUT_NAME quillo-module SUFFIX .js)
target_link_libraries(quillo_wasm PRIVATE quillo_static)
target_link_options(quillo_wasm PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createQuilloModule -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web,node
  -sEXPORTED_FUNCTIONS=${web_exports} -sEXPORTED_RUNTIME_METHODS=[]
  --no-entry)
# Debian's emscripten runs its optimizer under the machine's Node.js, which
# finds the module it needs (acorn) among Debian's own only through NODE_PATH.
set(QUILLO_NODE_PATH /usr/share/nodejs CACHE PATH "Where the Node.js modules that emscripten needs are")
set_property(TARGET quillo_wasm PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${QUILLO_NODE_PATH}")

# The page's folder: index.html as it is, quillo.js made of the module and
# the page's own script.
set(web_dir ${CMAKE_BINARY_DIR}/web)
set(web_stage ${CMAKE_BINARY_DIR}/stage/quillo-web-${PROJECT_VERSION})
set(web_zip ${CMAKE_BINARY_DIR}/quillo-web-${PROJECT_VERSION}.zip)
find_program(QUILLO_PYTHON python3 REQUIRED)
add_custom_command(
  OUTPUT ${web_dir}/index.html ${web_dir}/quillo.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${web_dir}/index.html
  COMMAND ${CMAKE_COMMAND} -E cat $<TARGET_FILE:quillo_wasm> ${PROJECT_SOURCE_DIR}/web/page.js > ${web_dir}/quillo.js
  DEPENDS quillo_wasm ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
  VERBATIM)
add_custom_command(
  OUTPUT ${web_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/index.html ${web_dir}/quillo.js ${PROJECT_SOURCE_DIR}/LICENSE
          ${web_stage}
  COMMAND ${QUILLO_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/packaging/reproducible_zip.py ${web_zip} ${web_stage}
          ${QUILLO_SOURCE_DATE_EPOCH}
  DEPENDS ${web_dir}/index.html ${web_dir}/quillo.js ${PROJECT_SOURCE_DIR}/LICENSE
  VERBATIM)
add_custom_target(quillo_web ALL DEPENDS ${web_zip})
