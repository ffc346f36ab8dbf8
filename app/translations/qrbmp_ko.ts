<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>BatchRun</name>
    <message>
        <source>too long for a QR Code (%1 bytes)</source>
        <translation>QR 코드에 담기에 너무 김 (%1바이트)</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>메모리 부족</translation>
    </message>
    <message>
        <source>the picture could not be made</source>
        <translation>그림을 만들 수 없음</translation>
    </message>
    <message>
        <source>not written: %1</source>
        <translation>쓰지 못함: %1</translation>
    </message>
    <message>
        <source>empty text</source>
        <translation>빈 텍스트</translation>
    </message>
    <message>
        <source>the manifest was not written: %1</source>
        <translation>목록 파일을 쓰지 못함: %1</translation>
    </message>
    <message numerus="yes">
        <source>made with %n character replaced by &apos;?&apos; (locale %1)</source>
        <translation>
            <numerusform>문자 %n개를 &apos;?&apos;로 바꾸어 만듦 (로캘 %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>made with %n characters replaced by &apos;?&apos; (locale %1)</source>
        <translation>
            <numerusform>문자 %n개를 &apos;?&apos;로 바꾸어 만듦 (로캘 %1)</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot open the folder %1: %2</source>
        <translation>폴더 %1을(를) 열 수 없음: %2</translation>
    </message>
    <message>
        <source>cannot write in the folder %1: %2</source>
        <translation>폴더 %1에 쓸 수 없음: %2</translation>
    </message>
</context>
<context>
    <name>CodeFormats</name>
    <message>
        <source>The network needs a name (SSID).</source>
        <translation>네트워크 이름(SSID)이 필요합니다.</translation>
    </message>
    <message>
        <source>A network with WPA or WEP needs its password.</source>
        <translation>WPA나 WEP 네트워크에는 비밀번호가 필요합니다.</translation>
    </message>
    <message>
        <source>A contact needs a name or an organisation.</source>
        <translation>연락처에는 이름이나 소속이 필요합니다.</translation>
    </message>
    <message numerus="yes">
        <source>The card&apos;s own lines add %n characters to the fields.</source>
        <translation>
            <numerusform>카드 자체의 줄이 입력란에 %n자를 더합니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>An e-mail needs an address.</source>
        <translation>이메일에는 주소가 필요합니다.</translation>
    </message>
    <message>
        <source>A phone number is digits, with an optional + in front.</source>
        <translation>전화번호는 숫자로 쓰고, 앞에 +를 붙일 수 있습니다.</translation>
    </message>
    <message>
        <source>The latitude must be a number from -90 to 90.</source>
        <translation>위도는 -90에서 90 사이의 숫자여야 합니다.</translation>
    </message>
    <message>
        <source>The longitude must be a number from -180 to 180.</source>
        <translation>경도는 -180에서 180 사이의 숫자여야 합니다.</translation>
    </message>
    <message>
        <source>An event needs a summary.</source>
        <translation>일정에는 제목이 필요합니다.</translation>
    </message>
    <message>
        <source>An event needs a start and an end.</source>
        <translation>일정에는 시작과 끝이 필요합니다.</translation>
    </message>
    <message>
        <source>The event ends before it starts.</source>
        <translation>일정이 시작하기 전에 끝납니다.</translation>
    </message>
    <message>
        <source>A web address is needed.</source>
        <translation>웹 주소가 필요합니다.</translation>
    </message>
    <message>
        <source>https:// was added in front: the address named no scheme.</source>
        <translation>주소에 스킴이 없어 앞에 https://를 붙였습니다.</translation>
    </message>
</context>
<context>
    <name>CodeKinds</name>
    <message>
        <source>Wi-Fi network %1</source>
        <translation>Wi-Fi 네트워크 %1</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>연락처</translation>
    </message>
    <message>
        <source>Contact %1</source>
        <translation>연락처 %1</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>일정</translation>
    </message>
    <message>
        <source>Event %1</source>
        <translation>일정 %1</translation>
    </message>
    <message>
        <source>E-mail to %1</source>
        <translation>%1에게 보내는 이메일</translation>
    </message>
    <message>
        <source>Text message to %1</source>
        <translation>%1에게 보내는 문자 메시지</translation>
    </message>
    <message>
        <source>Phone number %1</source>
        <translation>전화번호 %1</translation>
    </message>
    <message>
        <source>Place %1</source>
        <translation>장소 %1</translation>
    </message>
    <message>
        <source>Web address %1</source>
        <translation>웹 주소 %1</translation>
    </message>
</context>
<context>
    <name>CodeList</name>
    <message>
        <source>%1 fields; a row holds a name and a text</source>
        <translation>필드 %1개: 한 행에는 이름과 텍스트만 있어야 함</translation>
    </message>
    <message>
        <source>not UTF-8 text</source>
        <translation>UTF-8 텍스트가 아님</translation>
    </message>
    <message>
        <source>line %1: %2; the rest of the list was not read</source>
        <translation>%1행: %2; 목록의 나머지는 읽지 않음</translation>
    </message>
    <message>
        <source>unterminated quote</source>
        <translation>따옴표가 닫히지 않음</translation>
    </message>
    <message>
        <source>the list could not be read: %1</source>
        <translation>목록을 읽을 수 없음: %1</translation>
    </message>
    <message>
        <source>holds a NUL byte</source>
        <translation>NUL 바이트가 들어 있음</translation>
    </message>
    <message>
        <source>too long for a QR Code (%1 bytes)</source>
        <translation>QR 코드에 담기에 너무 김 (%1바이트)</translation>
    </message>
    <message>
        <source>a quote in the middle of a field (quote the whole field, doubling its quotes)</source>
        <translation>필드 중간에 따옴표가 있음 (필드 전체를 따옴표로 감싸고 안의 따옴표는 두 번 쓰십시오)</translation>
    </message>
    <message>
        <source>blank text (only spaces and tabs)</source>
        <translation>빈 텍스트 (공백과 탭만 있음)</translation>
    </message>
</context>
<context>
    <name>ComposedText</name>
    <message>
        <source>The text is empty.</source>
        <translation>텍스트가 비어 있습니다.</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes: a QR Code at level H holds at most 1,273.</source>
        <translation>
            <numerusform>%n바이트: H 수준의 QR 코드에는 최대 1,273바이트가 들어갑니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>No QR Code can be made of this text.</source>
        <translation>이 텍스트로는 QR 코드를 만들 수 없습니다.</translation>
    </message>
</context>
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
    <message>
        <source>The name is held by a link</source>
        <translation>이 이름은 링크가 차지하고 있습니다</translation>
    </message>
</context>
<context>
    <name>LabelSheet</name>
    <message>
        <source>A4, 3 × 8 labels of 63.5 × 33.9 mm</source>
        <translation>A4, 63.5 × 33.9 mm 라벨 3 × 8</translation>
    </message>
    <message>
        <source>A4, 3 × 7 labels of 63.5 × 38.1 mm</source>
        <translation>A4, 63.5 × 38.1 mm 라벨 3 × 7</translation>
    </message>
    <message>
        <source>Letter, 3 × 10 labels of 2⅝ × 1 inch</source>
        <translation>Letter, 2⅝ × 1인치 라벨 3 × 10</translation>
    </message>
    <message>
        <source>The margins leave no room on the paper.</source>
        <translation>여백 때문에 용지에 남는 공간이 없습니다.</translation>
    </message>
    <message>
        <source>A grid has 1 to %1 columns and rows.</source>
        <translation>격자는 1~%1개의 열과 행을 가집니다.</translation>
    </message>
    <message>
        <source>The labels have no size.</source>
        <translation>라벨의 크기가 없습니다.</translation>
    </message>
    <message>
        <source>The pitch, from one label to the next, is less than the label: the labels would overlap.</source>
        <translation>한 라벨에서 다음 라벨까지의 간격이 라벨보다 작습니다: 라벨이 겹칩니다.</translation>
    </message>
    <message>
        <source>The labels do not fit on the paper.</source>
        <translation>라벨이 용지에 맞지 않습니다.</translation>
    </message>
    <message>
        <source>Line %1: its code would print at %2 mm a module on these labels, too small to be read (at least %3 mm and %4 printer dots are needed). Choose larger labels or a shorter text; nothing was printed.</source>
        <translation>%1행: 이 라벨에서는 코드가 모듈당 %2 mm로 인쇄되어 너무 작아 읽을 수 없습니다(최소 %3 mm, 프린터 점 %4개가 필요합니다). 더 큰 라벨이나 더 짧은 텍스트를 선택하십시오. 아무것도 인쇄하지 않았습니다.</translation>
    </message>
    <message>
        <source>No row of the list gives a label: nothing was printed.</source>
        <translation>목록에 라벨이 될 행이 없습니다: 아무것도 인쇄하지 않았습니다.</translation>
    </message>
</context>
<context>
    <name>ListSource</name>
    <message>
        <source>No such file or directory</source>
        <translation>그런 파일이나 디렉터리가 없습니다</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>일반 파일이 아닙니다</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>읽을 수 없습니다</translation>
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
    <message>
        <source>Printing is not available</source>
        <translation>인쇄를 사용할 수 없습니다</translation>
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
    <name>TBatchDialog</name>
    <message>
        <source>BMP, exactly as written</source>
        <translation>BMP, 기록된 그대로</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>SVG</source>
        <translation>SVG</translation>
    </message>
    <message>
        <source>Make Codes from a &amp;List…</source>
        <translation>목록에서 코드 만들기(&amp;L)…</translation>
    </message>
    <message>
        <source>Make Codes from a List</source>
        <translation>목록에서 코드 만들기</translation>
    </message>
    <message>
        <source>&amp;Open List…</source>
        <translation>목록 열기(&amp;O)…</translation>
    </message>
    <message>
        <source>or paste &amp;lines below, one text per line</source>
        <translation>또는 아래에 한 줄에 텍스트 하나씩 붙여넣기(&amp;L)</translation>
    </message>
    <message>
        <source>Texts, one per line</source>
        <translation>텍스트, 한 줄에 하나</translation>
    </message>
    <message>
        <source>One text per line</source>
        <translation>한 줄에 텍스트 하나</translation>
    </message>
    <message>
        <source>First rows as they will be made</source>
        <translation>만들어질 처음 행들</translation>
    </message>
    <message>
        <source>File</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>Picture size</source>
        <translation>그림 크기</translation>
    </message>
    <message>
        <source>C&amp;hoose…</source>
        <translation>선택(&amp;H)…</translation>
    </message>
    <message>
        <source>&amp;Folder:</source>
        <translation>폴더(&amp;F):</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>형식(&amp;T):</translation>
    </message>
    <message>
        <source>Pixel &amp;size:</source>
        <translation>픽셀 크기(&amp;S):</translation>
    </message>
    <message>
        <source>With &amp;quiet zone</source>
        <translation>여백 포함(&amp;Q)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>진행</translation>
    </message>
    <message>
        <source>%v of %m</source>
        <translation>%m개 중 %v개</translation>
    </message>
    <message>
        <source>Rows skipped</source>
        <translation>건너뛴 행</translation>
    </message>
    <message>
        <source>&amp;Make Codes</source>
        <translation>코드 만들기(&amp;M)</translation>
    </message>
    <message>
        <source>Ca&amp;ncel</source>
        <translation>취소(&amp;N)</translation>
    </message>
    <message>
        <source>P&amp;rint Labels…</source>
        <translation>라벨 인쇄(&amp;R)…</translation>
    </message>
    <message>
        <source>%1, or paste &amp;lines below</source>
        <translation>%1, 또는 아래에 붙여넣기(&amp;L)</translation>
    </message>
    <message>
        <source>Open List</source>
        <translation>목록 열기</translation>
    </message>
    <message>
        <source>Lists (*.csv *.txt);;CSV files (*.csv);;Text files (*.txt);;All files (*)</source>
        <translation>목록 (*.csv *.txt);;CSV 파일 (*.csv);;텍스트 파일 (*.txt);;모든 파일 (*)</translation>
    </message>
    <message>
        <source>Folder for the Codes</source>
        <translation>코드를 저장할 폴더</translation>
    </message>
    <message>
        <source>empty text: skipped</source>
        <translation>빈 텍스트: 건너뜀</translation>
    </message>
    <message>
        <source>%1 × %1 px</source>
        <translation>%1 × %1 픽셀</translation>
    </message>
    <message>
        <source>too long: skipped</source>
        <translation>너무 김: 건너뜀</translation>
    </message>
    <message>
        <source>Open a list or paste texts first.</source>
        <translation>먼저 목록을 열거나 텍스트를 붙여넣으십시오.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>폴더 %1을(를) 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>Reading the list…</source>
        <translation>목록을 읽는 중…</translation>
    </message>
    <message>
        <source>Files Already There</source>
        <translation>이미 있는 파일</translation>
    </message>
    <message>
        <source>Files already there under the names of rows: %1. Replace them, or give the new files numbered names?</source>
        <translation>이 폴더에 행의 이름을 가진 파일이 이미 있습니다: %1개. 바꾸시겠습니까, 아니면 새 파일에 번호를 붙이시겠습니까?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>바꾸기(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Number Them</source>
        <translation>번호 붙이기(&amp;N)</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>%1행: %2</translation>
    </message>
    <message>
        <source>About %1 s left</source>
        <translation>약 %1초 남음</translation>
    </message>
    <message>
        <source>Cancelled: %1 made, %2 skipped.</source>
        <translation>취소됨: %1개 만듦, %2개 건너뜀.</translation>
    </message>
    <message>
        <source>Done: %1 made, %2 skipped.</source>
        <translation>완료: %1개 만듦, %2개 건너뜀.</translation>
    </message>
    <message>
        <source>Stop the Run?</source>
        <translation>작업을 멈추시겠습니까?</translation>
    </message>
    <message>
        <source>Codes are still being made. Stop, keeping the files finished, and close?</source>
        <translation>아직 코드를 만드는 중입니다. 완성된 파일은 남기고 멈춘 뒤 닫으시겠습니까?</translation>
    </message>
    <message>
        <source>Choose a folder for the codes first.</source>
        <translation>먼저 코드를 저장할 폴더를 선택하십시오.</translation>
    </message>
    <message>
        <source>Listed in &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;.</source>
        <translation>목록: &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>An older codes.csv was there, so this one is numbered.</source>
        <translation>이전 codes.csv가 있어서 이 파일에는 번호를 붙였습니다.</translation>
    </message>
    <message>
        <source>Laying out the labels…</source>
        <translation>라벨을 배치하는 중…</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n행</numerusform>
        </translation>
    </message>
    <message>
        <source>The list could not be read: %1</source>
        <translation>목록을 읽을 수 없습니다: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n made with characters replaced by &apos;?&apos;.</source>
        <translation>
            <numerusform>%n개는 문자를 &apos;?&apos;로 바꾸어 만듦.</numerusform>
        </translation>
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
    <message>
        <source>%1 read: Enter makes its picture</source>
        <translation>%1을(를) 읽었습니다: Enter를 누르면 그림을 만듭니다</translation>
    </message>
    <message>
        <source>: %1</source>
        <translation>: %1</translation>
    </message>
    <message>
        <source>Not a regular file: nothing was read</source>
        <translation>일반 파일이 아니어서 읽지 않았습니다</translation>
    </message>
    <message numerus="yes">
        <source>This QR Code holds binary data (%n bytes) that the text field cannot hold</source>
        <translation>
            <numerusform>이 QR 코드에는 텍스트 필드에 넣을 수 없는 이진 데이터(%n바이트)가 들어 있습니다</numerusform>
        </translation>
    </message>
    <message>
        <source>QR Code read: its text goes into the new picture in your character set, not in the code&apos;s own bytes</source>
        <translation>QR 코드를 읽었습니다: 새 그림에는 코드의 바이트가 아니라 사용자 문자 집합의 텍스트가 들어갑니다</translation>
    </message>
    <message>
        <source>Reading QR Codes in is not available in this build</source>
        <translation>이 빌드에서는 QR 코드를 읽어 들일 수 없습니다</translation>
    </message>
</context>
<context>
    <name>TComposeDialog</name>
    <message>
        <source>Compose a Code</source>
        <translation>코드 작성</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>종류(&amp;K):</translation>
    </message>
    <message>
        <source>Kind of code</source>
        <translation>코드 종류</translation>
    </message>
    <message>
        <source>Wi-Fi network</source>
        <translation>Wi-Fi 네트워크</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>연락처</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>이메일</translation>
    </message>
    <message>
        <source>Text message</source>
        <translation>문자 메시지</translation>
    </message>
    <message>
        <source>Phone number</source>
        <translation>전화번호</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>장소</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>일정</translation>
    </message>
    <message>
        <source>Web address</source>
        <translation>웹 주소</translation>
    </message>
    <message>
        <source>Network &amp;name (SSID):</source>
        <translation>네트워크 이름(SSID)(&amp;N):</translation>
    </message>
    <message>
        <source>Network name</source>
        <translation>네트워크 이름</translation>
    </message>
    <message>
        <source>&amp;Security:</source>
        <translation>보안(&amp;S):</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>보안</translation>
    </message>
    <message>
        <source>WPA, WPA2 or WPA3</source>
        <translation>WPA, WPA2 또는 WPA3</translation>
    </message>
    <message>
        <source>None (an open network)</source>
        <translation>없음 (개방 네트워크)</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>비밀번호(&amp;P):</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>&amp;Hidden network</source>
        <translation>숨겨진 네트워크(&amp;H)</translation>
    </message>
    <message>
        <source>Hidden network</source>
        <translation>숨겨진 네트워크</translation>
    </message>
    <message>
        <source>&amp;Given name:</source>
        <translation>이름(&amp;G):</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>&amp;Family name:</source>
        <translation>성(&amp;F):</translation>
    </message>
    <message>
        <source>Family name</source>
        <translation>성</translation>
    </message>
    <message>
        <source>Organi&amp;sation:</source>
        <translation>소속(&amp;S):</translation>
    </message>
    <message>
        <source>Organisation</source>
        <translation>소속</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>직함(&amp;T):</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>직함</translation>
    </message>
    <message>
        <source>&amp;Phone:</source>
        <translation>전화(&amp;P):</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>전화</translation>
    </message>
    <message>
        <source>&amp;E-mail:</source>
        <translation>이메일(&amp;E):</translation>
    </message>
    <message>
        <source>&amp;Web address:</source>
        <translation>웹 주소(&amp;W):</translation>
    </message>
    <message>
        <source>St&amp;reet:</source>
        <translation>도로명 주소(&amp;R):</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>도로명 주소</translation>
    </message>
    <message>
        <source>Cit&amp;y:</source>
        <translation>도시(&amp;Y):</translation>
    </message>
    <message>
        <source>City</source>
        <translation>도시</translation>
    </message>
    <message>
        <source>Reg&amp;ion:</source>
        <translation>시/도(&amp;I):</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>시/도</translation>
    </message>
    <message>
        <source>Postco&amp;de:</source>
        <translation>우편번호(&amp;D):</translation>
    </message>
    <message>
        <source>Postcode</source>
        <translation>우편번호</translation>
    </message>
    <message>
        <source>Co&amp;untry:</source>
        <translation>국가(&amp;U):</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>국가</translation>
    </message>
    <message>
        <source>&amp;Note:</source>
        <translation>메모(&amp;N):</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>메모</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>받는 사람(&amp;T):</translation>
    </message>
    <message>
        <source>To</source>
        <translation>받는 사람</translation>
    </message>
    <message>
        <source>&amp;Subject:</source>
        <translation>제목(&amp;S):</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>제목</translation>
    </message>
    <message>
        <source>&amp;Body:</source>
        <translation>본문(&amp;B):</translation>
    </message>
    <message>
        <source>Body</source>
        <translation>본문</translation>
    </message>
    <message>
        <source>&amp;Number:</source>
        <translation>번호(&amp;N):</translation>
    </message>
    <message>
        <source>&amp;Message:</source>
        <translation>메시지(&amp;M):</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
    <message>
        <source>&amp;Latitude:</source>
        <translation>위도(&amp;L):</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>위도</translation>
    </message>
    <message>
        <source>-90 to 90, such as 48.2082</source>
        <translation>-90에서 90 사이, 예: 48.2082</translation>
    </message>
    <message>
        <source>Lon&amp;gitude:</source>
        <translation>경도(&amp;G):</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>경도</translation>
    </message>
    <message>
        <source>-180 to 180, such as 16.3738</source>
        <translation>-180에서 180 사이, 예: 16.3738</translation>
    </message>
    <message>
        <source>La&amp;bel:</source>
        <translation>이름표(&amp;B):</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>이름표</translation>
    </message>
    <message>
        <source>&amp;Summary:</source>
        <translation>제목(&amp;S):</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>제목</translation>
    </message>
    <message>
        <source>S&amp;tarts:</source>
        <translation>시작(&amp;T):</translation>
    </message>
    <message>
        <source>Starts</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>&amp;Ends:</source>
        <translation>끝(&amp;E):</translation>
    </message>
    <message>
        <source>Ends</source>
        <translation>끝</translation>
    </message>
    <message>
        <source>&amp;Place:</source>
        <translation>장소(&amp;P):</translation>
    </message>
    <message>
        <source>Times in &amp;UTC (else in this computer&apos;s time zone)</source>
        <translation>UTC로 시간 쓰기(&amp;U) (아니면 이 컴퓨터의 시간대)</translation>
    </message>
    <message>
        <source>Times in UTC</source>
        <translation>UTC로 시간 쓰기</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>주소(&amp;A):</translation>
    </message>
    <message>
        <source>Composed te&amp;xt:</source>
        <translation>작성된 텍스트(&amp;X):</translation>
    </message>
    <message>
        <source>Composed text</source>
        <translation>작성된 텍스트</translation>
    </message>
    <message>
        <source>Size of the code</source>
        <translation>코드 크기</translation>
    </message>
    <message>
        <source>What to know before OK</source>
        <translation>확인 전에 알아 둘 점</translation>
    </message>
    <message>
        <source>Times in &amp;UTC (else in %1)</source>
        <translation>UTC로 시간 쓰기(&amp;U) (아니면 %1)</translation>
    </message>
    <message>
        <source>C&amp;ompose…</source>
        <translation>코드 작성(&amp;O)…</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes in this system&apos;s character set; a code of version %1 at level H.</source>
        <translation>
            <numerusform>이 시스템의 문자 집합으로 %n바이트, H 수준에서 버전 %1의 코드입니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 becomes &quot;%2&quot;: this system&apos;s character set lacks some of its characters.</source>
        <translation>%1은(는) &quot;%2&quot;(으)로 바뀝니다: 이 시스템의 문자 집합에 없는 문자가 있습니다.</translation>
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
    <message>
        <source>Generate QR Code</source>
        <extracomment>The button, as a screen reader names it (its caption stays Korean)</extracomment>
        <translation>QR Code 생성</translation>
    </message>
    <message>
        <source>Makes the QR Code of the text, as Enter does</source>
        <extracomment>What the button does, as a screen reader describes it</extracomment>
        <translation>Enter 키처럼 텍스트의 QR 코드를 만듭니다</translation>
    </message>
    <message>
        <source>Shown in part</source>
        <extracomment>The sign in the corner of a picture larger than the window shows</extracomment>
        <translation>일부만 표시됨</translation>
    </message>
    <message>
        <source>The picture is larger than the window: a smaller pixel size shows all of it; Save and Copy give the whole picture</source>
        <extracomment>What the sign tells, also to a screen reader</extracomment>
        <translation>그림이 창보다 큽니다: 더 작은 픽셀 크기를 고르면 전부 보이고, 저장과 복사는 그림 전체를 줍니다</translation>
    </message>
</context>
<context>
    <name>TLabelSheetDialog</name>
    <message>
        <source>Label Sheets</source>
        <translation>라벨 용지</translation>
    </message>
    <message>
        <source>&amp;Sheet:</source>
        <translation>용지 종류(&amp;S):</translation>
    </message>
    <message>
        <source>&amp;Paper:</source>
        <translation>용지(&amp;P):</translation>
    </message>
    <message>
        <source>&amp;Grid of columns × rows</source>
        <translation>열 × 행 격자(&amp;G)</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>열</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>행</translation>
    </message>
    <message>
        <source>&amp;Labels of width × height</source>
        <translation>너비 × 높이의 라벨(&amp;L)</translation>
    </message>
    <message>
        <source>Label width</source>
        <translation>라벨 너비</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>Label height</source>
        <translation>라벨 높이</translation>
    </message>
    <message>
        <source>P&amp;itch across × down:</source>
        <translation>가로 × 세로 간격(&amp;I):</translation>
    </message>
    <message>
        <source>Pitch across</source>
        <translation>가로 간격</translation>
    </message>
    <message>
        <source>Pitch down</source>
        <translation>세로 간격</translation>
    </message>
    <message>
        <source>&amp;Margins left × top:</source>
        <translation>왼쪽 × 위쪽 여백(&amp;M):</translation>
    </message>
    <message>
        <source>Left margin</source>
        <translation>왼쪽 여백</translation>
    </message>
    <message>
        <source>Top margin</source>
        <translation>위쪽 여백</translation>
    </message>
    <message>
        <source>&amp;Under each code:</source>
        <translation>각 코드 아래(&amp;U):</translation>
    </message>
    <message>
        <source>Of my own measurements</source>
        <translation>직접 지정한 치수</translation>
    </message>
    <message>
        <source>The text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>The name, else the text</source>
        <translation>이름, 없으면 텍스트</translation>
    </message>
    <message>
        <source>Print Label Sheets</source>
        <translation>라벨 용지 인쇄</translation>
    </message>
    <message>
        <source>Cancelled: no labels were printed.</source>
        <translation>취소됨: 라벨을 인쇄하지 않았습니다.</translation>
    </message>
    <message>
        <source>%1 %2, at %3 mm a module or more; %4.</source>
        <translation>%2 %1, 모듈당 %3 mm 이상; %4.</translation>
    </message>
    <message numerus="yes">
        <source>Printed %n label(s)</source>
        <translation>
            <numerusform>라벨 %n개 인쇄</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>on %n page(s)</source>
        <translation>
            <numerusform>%n쪽에</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) skipped</source>
        <translation>
            <numerusform>%n행 건너뜀</numerusform>
        </translation>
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
