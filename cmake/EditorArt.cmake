# The bitmaps of the editors as resources of a module (module_resource), for the modules and
# programs that show them and the tests that draw them.

# dts_editor_bitmaps(<target>): the DTS editor's bitmaps 1001 to 1009.
function(dts_editor_bitmaps target)
  foreach(id RANGE 1001 1009)
    module_resource(${target} TYPE BITMAP ID ${id} FILE ${PROJECT_SOURCE_DIR}/effect/dts/resources/bmp${id}.png)
  endforeach()
endfunction()

# gui_demo_art(<target>): the demo editor's bitmaps.
function(gui_demo_art target)
  set(art ${PROJECT_SOURCE_DIR}/gui/demo/art)
  module_resource(${target} TYPE BITMAP ID 201 FILE ${art}/panel.png)
  module_resource(${target} TYPE BITMAP ID 202 FILE ${art}/knob.png)
  module_resource(${target} TYPE BITMAP ID 203 FILE ${art}/led.png)
endfunction()

# gui_gallery_art(<target>): the control gallery's bitmaps.
function(gui_gallery_art target)
  set(art ${PROJECT_SOURCE_DIR}/gui/gallery/art)
  set(id 301)
  foreach(name panel knob_face knob_strip track_h handle_h track_v handle_v switch button_off button_on roll_off_over
               roll_on_over led_lit led_dim needle_face movie spinner about)
    module_resource(${target} TYPE BITMAP ID ${id} FILE ${art}/${name}.png)
    math(EXPR id "${id} + 1")
  endforeach()
endfunction()
