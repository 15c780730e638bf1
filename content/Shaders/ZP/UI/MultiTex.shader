{
  "queue": 3000,
  "passes": [
    {
      "name": "CrossFade",
      "blend": "Alpha",
      "zWrite": false,
      "zTest": false,
      "cull": "Off",
      "vertex": "layout(location = 0) in vec3 a_position;\nlayout(location = 2) in vec4 a_color;\nlayout(location = 3) in vec2 a_uv;\nuniform mat4 mc_Proj;\nout vec4 v_color;\nout vec2 v_uv;\nvoid main() {\n    v_color = a_color;\n    v_uv = a_uv;\n    gl_Position = mc_Proj * vec4(a_position, 1.0);\n}\n",
      "fragment": "in vec4 v_color;\nin vec2 v_uv;\nuniform sampler2D _MainTex;\nuniform sampler2D _SecondTex;\nuniform float _SecondTexFade;\nuniform vec4 _Color;\nout vec4 fragColor;\nvoid main() {\n    vec4 a = texture(_MainTex, v_uv);\n    vec4 b = texture(_SecondTex, v_uv);\n    fragColor = mix(a, b, clamp(_SecondTexFade, 0.0, 1.0)) * v_color * _Color;\n}\n"
    }
  ]
}
