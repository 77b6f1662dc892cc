# The engine as a WebAssembly module (engine.js and engine.wasm) for a Web
# Worker or a Node.js worker thread; web/engine/engine-worker.js starts it. The
# input ring and the output lines are the host's (web/engine/engine-library.js),
# so the module needs no file system of its own.
option(ENGINE_WEB_SIMD "WebAssembly SIMD (-msimd128)" ON)
if(ENGINE_WEB_SIMD)
  target_compile_options(engine_core PRIVATE -msimd128)
  target_compile_options(engine PRIVATE -msimd128)
endif()
# CMake does not offer emscripten's link-time optimisation; it is asked for
# here.
option(ENGINE_WEB_LTO "Link-time optimisation of the WebAssembly engine" ON)
if(ENGINE_WEB_LTO)
  target_compile_options(engine_core PRIVATE -flto)
  target_compile_options(engine PRIVATE -flto)
  target_link_options(engine PRIVATE -flto)
endif()
set_target_properties(engine PROPERTIES SUFFIX ".js")
target_link_options(engine PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createEngineModule
  -sENVIRONMENT=web,worker,node
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sTOTAL_STACK=8MB
  -sEXPORTED_FUNCTIONS=_main -sEXPORTED_RUNTIME_METHODS=callMain
  --js-library ${CMAKE_SOURCE_DIR}/web/engine/engine-library.js)
set_property(TARGET engine APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/engine/engine-library.js)
