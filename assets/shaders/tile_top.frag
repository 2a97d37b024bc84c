// Tile face: atlas cell "_TileCoords".xy tinted between background and foreground colours, with up to four
// inner-corner overlays; goal tiles (_Pattern 1) add a ring-and-dot target on top.
uniform sampler2D _MainTex;
uniform float _Pattern;
in vec2 v_Uv;
in vec3 v_Normal;
in vec3 v_World;
in vec4 v_Color;
out vec4 o_Color;

vec4 Cell(vec2 cell, vec2 uv) {
    vec2 grid = max(_TileCoords.zw, vec2(1.0));
    // Stay half a texel inside the cell so neighbouring cells never bleed in.
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
    vec2 inCell = clamp(uv, texel * grid * 0.5, 1.0 - texel * grid * 0.5);
    return texture(_MainTex, (cell + inCell) / grid);
}

float Overlay(float mask, vec2 cell, vec2 uv) {
    if (cell.x == 0.0 && cell.y == 0.0) return mask;
    vec4 o = Cell(cell, uv);
    return mix(mask, o.r, o.a);
}

float Luminance(vec3 linearRgb) { return dot(linearRgb, vec3(0.2126, 0.7152, 0.0722)); }

// The target's tone. A warm, deeper shade of the face reads well on the darker skins; on the lightest ones it
// stays too light and turns olive or grey-beige, so those take a vivid tone of their own hue (warmed a little, so
// yellow goes amber rather than mustard) at a fixed darkness that stands out from the near-white face without
// colour vision.
vec3 GoalMark(vec3 background) {
    vec3 warm = background * vec3(0.9, 0.72, 0.55);
    vec3 lin = pow(background, vec3(2.2));
    float l = Luminance(lin);
    vec3 own = max(vec3(l) + (lin - vec3(l)) * 4.0, vec3(0.0)) * vec3(1.0, 0.8, 0.6);
    own = pow(clamp(own * (0.28 / max(Luminance(own), 1e-3)), 0.0, 1.0), vec3(1.0 / 2.2));
    // Too light, or so grey that it reads as dirt (the cool skins' warm shade).
    float light = smoothstep(0.375, 0.385, Luminance(pow(warm, vec3(2.2))));
    float grey = smoothstep(0.25, 0.22, (max(warm.r, max(warm.g, warm.b)) - min(warm.r, min(warm.g, warm.b))) /
                                            max(max(warm.r, max(warm.g, warm.b)), 1e-3));
    return mix(warm, own, max(light, grey));
}

void main() {
    vec2 uv = clamp(v_Uv, 0.0, 1.0);
    float mask = Cell(_TileCoords.xy, uv).r;
    mask = Overlay(mask, _TileCoords2.xy, uv);
    mask = Overlay(mask, _TileCoords2.zw, uv);
    mask = Overlay(mask, _TileCoords3.xy, uv);
    mask = Overlay(mask, _TileCoords3.zw, uv);
    vec3 base = mix(_ColorBackground.rgb, _ColorForeground.rgb, mask);

    if (_Pattern > 0.5) {
        // A target: outer ring, inner dot, drawn in a deeper tone of the face with a light rim.
        vec2 d = uv - 0.5;
        float r = length(d);
        float aa = fwidth(r) * 1.2;
        float ring = smoothstep(0.30 + aa, 0.30, r) * smoothstep(0.22 - aa, 0.22, r);
        float dot_ = smoothstep(0.11 + aa, 0.11, r);
        float rim = smoothstep(0.345 + aa, 0.345, r) * smoothstep(0.31 - aa, 0.31, r);
        vec3 mark = GoalMark(_ColorBackground.rgb);
        base = mix(base, mix(base, vec3(1.0), 0.55), rim * 0.8);
        base = mix(base, mark, max(ring, dot_));
    }

    vec3 n = normalize(v_Normal);
    vec3 v = normalize(u_CameraPos - v_World);
    float wrap = clamp((dot(n, u_LightDir) + 0.35) / 1.35, 0.0, 1.0);
    vec3 h = normalize(u_LightDir + v);
    float specular = pow(max(dot(n, h), 0.0), 40.0) * 0.18;
    float sky = n.y * 0.5 + 0.5;
    vec3 ambient = u_Ambient * mix(0.7, 1.0, sky);
    vec3 c = base * (ambient * 0.62 + u_LightColor * wrap * 0.6) + specular * u_LightColor;
    c *= v_Color.rgb;  // the bevel's own shading
    o_Color = vec4(c, 1.0);
}
