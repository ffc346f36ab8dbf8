<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>FileReplacement</name>
    <message>
        <source>Not a regular file</source>
        <translation>일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>A link another user made in a shared folder</source>
        <translation>공유 폴더에 다른 사용자가 만든 링크입니다</translation>
    </message>
</context>
<context>
    <name>PictureCopy</name>
    <message>
        <source>Could not copy the picture: %1</source>
        <translation>그림을 복사할 수 없습니다: %1</translation>
    </message>
</context>
<context>
    <name>PictureDescription</name>
    <message>
        <source>QR Code of &quot;%1&quot;, %2 × %2 modules at 1 pixel</source>
        <translation>&quot;%1&quot;의 QR 코드, %2 × %2 모듈, 1픽셀</translation>
    </message>
    <message>
        <source>QR Code of &quot;%1&quot;, %2 × %2 modules at %3 pixels</source>
        <translation>&quot;%1&quot;의 QR 코드, %2 × %2 모듈, %3픽셀</translation>
    </message>
</context>
<context>
    <name>PicturePrint</name>
    <message>
        <source>Could not print on %1</source>
        <translation>%1에 인쇄할 수 없습니다</translation>
    </message>
    <message>
        <source>Print QR Code</source>
        <translation>QR 코드 인쇄</translation>
    </message>
    <message>
        <source>Could not print to %1: %2</source>
        <translation>%1(으)로 인쇄할 수 없습니다: %2</translation>
    </message>
    <message>
        <source>The page could not be started</source>
        <translation>페이지를 시작할 수 없습니다</translation>
    </message>
    <message>
        <source>Could not print on %1: %2</source>
        <translation>%1에 인쇄할 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>PictureSave</name>
    <message>
        <source>PNG image (*.png)</source>
        <translation>PNG 이미지 (*.png)</translation>
    </message>
    <message>
        <source>SVG image (*.svg)</source>
        <translation>SVG 이미지 (*.svg)</translation>
    </message>
    <message>
        <source>BMP, exactly as written (*.bmp)</source>
        <translation>기록된 그대로의 BMP (*.bmp)</translation>
    </message>
    <message>
        <source>The picture could not be made a PNG</source>
        <translation>그림을 PNG로 만들 수 없습니다</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1을(를) 저장할 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>%1</source>
        <extracomment>The error box&apos;s title; %1 is the program&apos;s name.</extracomment>
        <translation>%1 오류</translation>
    </message>
</context>
<context>
    <name>TCodeIntake</name>
    <message>
        <source>The picture could not be read</source>
        <translation>그림을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>No QR Code found in the picture</source>
        <translation>그림에서 QR 코드를 찾지 못했습니다</translation>
    </message>
    <message>
        <source>QR Code read: Enter makes its picture</source>
        <translation>QR 코드를 읽었습니다: Enter 키를 누르면 그림을 만듭니다</translation>
    </message>
    <message numerus="yes">
        <source>%n QR Codes found; the largest was read</source>
        <translation>
            <numerusform>QR 코드 %n개를 찾아 가장 큰 것을 읽었습니다</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>QR Code</source>
        <extracomment>The picture, as a screen reader names it</extracomment>
        <translation>QR 코드</translation>
    </message>
    <message>
        <source>Text to encode</source>
        <extracomment>The edit box, as a screen reader names it</extracomment>
        <translation>인코딩할 텍스트</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <extracomment>The pixel size box, as a screen reader names it</extracomment>
        <translation>픽셀 크기</translation>
    </message>
</context>
<context>
    <name>TPictureMenu</name>
    <message>
        <source>Copy &amp;Picture</source>
        <translation>그림 복사(&amp;P)</translation>
    </message>
    <message>
        <source>Copy Picture with &amp;Quiet Zone</source>
        <translation>여백을 포함한 그림 복사(&amp;Q)</translation>
    </message>
    <message>
        <source>Copy &amp;Text</source>
        <translation>텍스트 복사(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Save Picture As…</source>
        <translation>다른 이름으로 그림 저장(&amp;S)…</translation>
    </message>
    <message>
        <source>Sa&amp;ve Picture with Quiet Zone As…</source>
        <translation>다른 이름으로 여백을 포함한 그림 저장(&amp;V)…</translation>
    </message>
    <message>
        <source>P&amp;rint…</source>
        <translation>인쇄(&amp;R)…</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>다른 이름으로 그림 저장</translation>
    </message>
    <message>
        <source>Save Picture with Quiet Zone As</source>
        <translation>다른 이름으로 여백을 포함한 그림 저장</translation>
    </message>
    <message>
        <source>Picture copied</source>
        <translation>그림을 복사했습니다</translation>
    </message>
    <message>
        <source>Picture with quiet zone copied</source>
        <translation>여백을 포함한 그림을 복사했습니다</translation>
    </message>
    <message>
        <source>Text copied</source>
        <translation>텍스트를 복사했습니다</translation>
    </message>
</context>
</TS>
