// The demo object: a mug with a handle, a green band and a row of blue dots, on a pale floor.
// Declare Column (0..Columns-1), Columns, Row and Rows on the command line; rows rise from the
// horizon to a view from above.
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (Column) #declare Column = 0; #end
#ifndef (Columns) #declare Columns = 36; #end
#ifndef (Row) #declare Row = 0; #end
#ifndef (Rows) #declare Rows = 3; #end

#declare Pan = 360 * Column / Columns;
#declare Tilt = 10 + (Rows > 1 ? 30 * Row / (Rows - 1) : 0);

camera {
  location <0, 0, -9>
  look_at <0, 0, 0>
  angle 35
  right x * image_width / image_height
  rotate <Tilt, 0, 0>
  translate <0, 1.3, 0>
}

light_source { <-6, 9, -8> color rgb <1, 0.98, 0.95> area_light <3, 0, 0>, <0, 0, 3>, 2, 2 adaptive 0 }
light_source { <7, 4, -6> color rgb 0.35 shadowless }
background { color rgb 1 }
sky_sphere { pigment { color rgb 1 } }

plane { y, 0
  pigment { color rgb <0.96, 0.96, 0.95> }
  finish { diffuse 0.9 ambient 0.12 }
}

#declare Glaze = finish { phong 0.6 phong_size 60 reflection 0.04 diffuse 0.8 ambient 0.1 }

#declare Mug = union {
  difference {
    cylinder { <0, 0, 0>, <0, 2.4, 0>, 1.1 }
    cylinder { <0, 0.18, 0>, <0, 2.6, 0>, 0.98 }
    pigment { color rgb <0.97, 0.97, 0.96> }
    finish { Glaze }
  }
  // inside, darker so the opening reads from above
  cylinder { <0, 0.17, 0>, <0, 0.19, 0>, 0.98 pigment { color rgb <0.35, 0.2, 0.12> } }
  // the green band
  difference {
    cylinder { <0, 1.35, 0>, <0, 1.75, 0>, 1.115 }
    cylinder { <0, 1.3, 0>, <0, 1.8, 0>, 1.0 }
    pigment { color rgb <0.45, 0.70, 0.20> }
    finish { Glaze }
  }
  // blue dots on the front only: they show which way the mug faces
  #for (I, -2, 2)
    sphere { <0, 0.85, -1.08> 0.12 rotate <0, I * 18, 0> pigment { color rgb <0.2, 0.42, 0.76> } finish { Glaze } }
  #end
  // the handle, on the right
  difference {
    torus { 0.55, 0.13 rotate <90, 0, 0> scale <0.9, 1.15, 1> translate <1.25, 1.25, 0> }
    cylinder { <0, -1, 0>, <0, 4, 0>, 1.05 }
    pigment { color rgb <0.97, 0.97, 0.96> } finish { Glaze }
  }
  // a red spoon leaning in the mug
  cylinder { <0, 0.2, 0>, <0, 3.0, 0>, 0.05 rotate <0, 0, -14> translate <-0.2, 0, 0.2>
    pigment { color rgb <0.8, 0.15, 0.12> } finish { Glaze } }
}

object { Mug rotate <0, -Pan, 0> }
